#include <cstdio>
#include "frontend/options.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/core/paths.h"

namespace solvane {

std::string DefaultAssetsDir() { return DefaultAssetsDirectory().string(); }

std::string UsageText() {
  return "usage: solvane [--headless] [--step SECONDS] [--frames N] [--script FILE] [--scene NAME]\n"
         "               [--data-dir DIR] [--assets DIR] [--seed N] [--size WxH]\n"
         "               [--screenshot FILE] [--ads FILE]\n"
         "  --headless       no window; frames run back to back with a fixed time step\n"
         "  --step SECONDS   game time per frame (default 1/60)\n"
         "  --frames N       stop after N frames\n"
         "  --script FILE    run a play script; the exit code tells whether it passed\n"
         "  --scene NAME     first scene (default: the first of assets/scenes/build.json)\n"
         "  --data-dir DIR   where the preferences and the log are kept\n"
         "  --assets DIR     the assets directory (default: $SOLVANE_ASSETS, else found beside the program)\n"
         "  --seed N         seed of every random generator\n"
         "  --size WxH       window size in pixels (default 1280x720; also the headless screen)\n"
         "  --screenshot F   write the last frame as a PNG (headless: drawn in a hidden window)\n"
         "  --ads FILE       the simulated ad network's settings (docs/ads-settings.md)\n"
         "  --commands       list the play-script commands\n";
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
  Options o;
  o.assets = DefaultAssetsDir();
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        error = fmt::format("{} needs a value", flag);
        return std::nullopt;
      }
      return std::string_view(argv[++i]);
    };
    auto number = [&](auto& out) {
      auto v = value();
      if (!v) return false;
      auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
      if (v->empty() || ec != std::errc() || p != v->data() + v->size()) {
        error = fmt::format("{} takes a number, not '{}'", flag, *v);
        return false;
      }
      return true;
    };
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--commands") {
      o.listCommands = true;
    } else if (flag == "--step") {
      float step = 0;
      if (!number(step)) return std::nullopt;
      if (!std::isfinite(step) || step <= 0 || step > 1) {
        error = "--step takes seconds above 0 and at most 1";
        return std::nullopt;
      }
      o.step = step;
      o.stepGiven = true;
    } else if (flag == "--size") {
      auto v = value();
      if (!v) return std::nullopt;
      int w = 0, h = 0;
      char x = 0, rest = 0;
      const std::string text(*v);
      if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 160 || h < 160 ||
          w > 7680 || h > 7680) {
        error = "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (for example 720x1280)";
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (flag == "--frames") {
      if (!number(o.frames)) return std::nullopt;
      if (o.frames < 0) {
        error = "--frames takes a count of 0 or more";
        return std::nullopt;
      }
    } else if (flag == "--seed") {
      uint64_t seed = 0;
      if (!number(seed)) return std::nullopt;
      o.seed = seed;
    } else if (flag == "--screenshot") {
      auto v = value();
      if (!v) return std::nullopt;
      o.screenshot = std::string(*v);
    } else if (flag == "--data-dir" || flag == "--script" || flag == "--scene" || flag == "--assets" ||
               flag == "--ads") {
      auto v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = fmt::format("{} needs a non-empty value", flag);
        return std::nullopt;
      }
      std::string& target = flag == "--data-dir" ? o.dataDir
                            : flag == "--script" ? o.script
                            : flag == "--scene"  ? o.scene
                            : flag == "--ads"    ? o.ads
                                                 : o.assets;
      target = std::string(*v);
    } else {
      error = fmt::format("unknown option '{}'", flag);
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace solvane
