/*
 * Turns the command line into an Options value, or into one error text and no value. ParseOptions
 * walks the arguments once from left to right; two lambdas inside it take the word after a flag
 * and read it as a number, so a flag and its value are consumed together. Sizes go through
 * ParsePixels, and a word that no branch knows goes to NearestFlag, which measures it against the
 * flag table with EditDistance. A new flag therefore needs a branch in the parser, an entry in
 * that table and a line in the usage text.
 */
#include "frontend/options.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/compat.h"  // floating-point from_chars
#include "platform/core/paths.h"

namespace solvane {

namespace {

constexpr std::string_view kVersion = "0.1.0";

// Every flag the parser knows, for the suggestion after a slip.
constexpr std::string_view kFlags[] = {"--headless", "--help",   "--version",    "--commands", "--step",
                                       "--frames",   "--script", "--scene",      "--data-dir", "--assets",
                                       "--seed",     "--size",   "--screenshot", "--ads",      "--record",
                                       "--components"};

// Edits from one to the other: a letter put in, left out or changed, or two
// neighbours swapped (the commonest slip of the keys).
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j letters of b, hence
  // one row and one column more than there are letters.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  // Against an empty prefix each letter has to be dropped or added, so the two edges simply count
  // 0, 1, 2 and so on.
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] =
          std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap costs 1 where two changes would cost 2: for "ab" and "ba" the step above gives 2,
      // and d[0][0] + 1 brings it down to 1. Both indices must be past 1 because the test looks
      // two letters back.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string DefaultAssetsDir() { return DefaultAssetsDirectory().string(); }

std::string VersionText() { return fmt::format("solvane {}\n", kVersion); }

// The defaults and ranges in this text are typed by hand, so a change to the Options defaults, the
// --step limits or the flags has to be repeated here. Adjacent literals join into one string, so
// each line carries its own newline.
std::string UsageText() {
  return "usage: solvane [--headless] [--step SECONDS] [--frames N] [--script FILE] [--scene NAME]\n"
         "               [--data-dir DIR] [--assets DIR] [--seed N] [--size WxH]\n"
         "               [--screenshot FILE] [--ads FILE] [--record FILE]\n"
         "  --headless       no window; frames run back to back with a fixed time step\n"
         "  --step SECONDS   game time per frame, 0.001 to 1 (default 1/60)\n"
         "  --frames N       stop after N frames\n"
         "  --script FILE    run a play script; the exit code tells whether it passed\n"
         "  --scene NAME     first scene (default: the first of assets/scenes/build.json)\n"
         "  --data-dir DIR   where the preferences and the log are kept\n"
         "  --assets DIR     the assets directory (default: $SOLVANE_ASSETS, else found beside the program)\n"
         "  --seed N         seed of every random generator\n"
         "  --size WxH       window size in pixels (default 1280x720; also the headless screen)\n"
         "  --screenshot F   write the last frame as a PNG (headless: drawn in a hidden window)\n"
         "  --ads FILE       the simulated ad network's settings (docs/ads-settings.md)\n"
         "  --record FILE    write this window session as a play script that replays it headless\n"
         "  --commands       list the play-script commands (docs/play-scripts.md)\n"
         "  --components     list the component types a scene file can name, with their fields\n"
         "  --version        print the version\n"
         "  --help           print this text\n"
         "controls in a window:\n"
         "  mouse            point and click the controls; drag with the right button held to look around\n"
         "  keys             W A S D or the arrows walk, Left Shift sprints, Space jumps; F3 shows the debug "
         "lines\n"
         "  gamepad          left stick walks, right stick looks, A jumps, the right trigger or shoulder "
         "shoots\n"
         "  trigger          in the stereo (viewer) view, Space or the left mouse button is the viewer's "
         "trigger:\n"
         "                   turn the head to gaze at a control and pull the trigger to press it (Space\n"
         "                   is then the trigger only, not a jump)\n"
         "  back             Escape or the gamepad's B closes the topmost dialog, as its Close or Back would\n";
}

std::optional<int> ParsePixels(std::string_view text) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops without an error at the first character it cannot use, so it is the end check
  // that refuses "720px". A number too large for an int is reported through ec.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  if (v < kMinPixels || v > kMaxPixels) return std::nullopt;
  return v;
}

std::string NearestFlag(std::string_view flag) {
  std::string_view best;
  size_t bestDistance = SIZE_MAX;
  for (std::string_view known : kFlags) {
    const size_t d = EditDistance(flag, known);
    // The comparison is strict, so among equally near flags the one listed first in kFlags wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = known;
    }
  }
  // A slip of a key or two, or a dash left out; not a guess at another word.
  const size_t allowed = std::max<size_t>(2, best.size() / 4);
  // "headless" is 2 edits from "--headless", whose 10 characters allow max(2, 2), so it is
  // suggested. A 12-character flag such as "--screenshot" allows 3.
  return bestDistance <= allowed ? std::string(best) : std::string();
}

// Parsing does not stop at --help or --version: they only set a field, and a bad argument later on
// the line still gives an error. When a flag is repeated, the last value stands.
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
      // i is captured by reference, so taking the value also moves the loop past it. The next word
      // is taken whatever it looks like, even when it begins with dashes.
      return std::string_view(argv[++i]);
    };
    auto number = [&](auto& out) {
      auto v = value();
      if (!v) return false;
      // The type of out picks the from_chars overload, so one lambda serves the float step, the
      // long long frame count and the unsigned seed. The whole word must be used up: "10x" is
      // refused.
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
    } else if (flag == "--version") {
      o.version = true;
    } else if (flag == "--commands") {
      o.listCommands = true;
    } else if (flag == "--components") {
      o.listComponents = true;
    } else if (flag == "--step") {
      float step = 0;
      // from_chars also accepts "nan" and "inf", and a NaN would slip through both range
      // comparisons below, which is why finiteness is tested on its own.
      if (!number(step)) return std::nullopt;
      // Below a millisecond game time hardly moves: a script's "wait 1" would never end.
      if (!std::isfinite(step) || step < 0.001f || step > 1) {
        error = "--step takes seconds from 0.001 to 1";
        return std::nullopt;
      }
      o.step = step;
      o.stepGiven = true;
    } else if (flag == "--size") {
      auto v = value();
      if (!v) return std::nullopt;
      // The split is at the first x: "720x1280" gives 720 and 1280, while "720x1280x3" leaves
      // "1280x3" as the height, which ParsePixels refuses.
      const size_t x = v->find('x');
      const auto w = x == std::string_view::npos ? std::nullopt : ParsePixels(v->substr(0, x));
      const auto h = x == std::string_view::npos ? std::nullopt : ParsePixels(v->substr(x + 1));
      if (!w || !h) {
        error = fmt::format(
            "--size takes WIDTHxHEIGHT in pixels, each a whole number from {} to {} (for example 720x1280), "
            "not '{}'",
            kMinPixels, kMaxPixels, *v);
        return std::nullopt;
      }
      o.width = *w;
      o.height = *h;
    } else if (flag == "--frames") {
      if (!number(o.frames)) return std::nullopt;
      // A negative count must not get through, because -1 in Options means no limit.
      if (o.frames < 0) {
        error = "--frames takes a count of 0 or more";
        return std::nullopt;
      }
    } else if (flag == "--seed") {
      // The seed is read into a plain integer first since o.seed is an optional, which stays empty
      // when the flag is not given.
      uint64_t seed = 0;
      if (!number(seed)) return std::nullopt;
      o.seed = seed;
    } else if (flag == "--screenshot") {
      auto v = value();
      if (!v) return std::nullopt;
      o.screenshot = std::string(*v);
    } else if (flag == "--data-dir" || flag == "--script" || flag == "--scene" || flag == "--assets" ||
               flag == "--ads" || flag == "--record") {
      auto v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = fmt::format("{} needs a non-empty value", flag);
        return std::nullopt;
      }
      // The last arm takes whatever the others do not name, so a flag added to the condition above
      // needs its own arm here or its value would land in assets.
      std::string& target = flag == "--data-dir" ? o.dataDir
                            : flag == "--script" ? o.script
                            : flag == "--scene"  ? o.scene
                            : flag == "--ads"    ? o.ads
                            : flag == "--record" ? o.record
                                                 : o.assets;
      target = std::string(*v);
    } else {
      const std::string nearest = NearestFlag(flag);
      error = nearest.empty() ? fmt::format("unknown option '{}' (--help lists them)", flag)
                              : fmt::format("unknown option '{}': did you mean {}?", flag, nearest);
      return std::nullopt;
    }
  }
  // This is checked after the loop because the two flags may come in either order.
  if (!o.record.empty() && o.headless) {
    error = "--record records a window session; it cannot be used with --headless";
    return std::nullopt;
  }
  return o;
}

}  // namespace solvane
