#pragma once
// Command-line options of the game binary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace solvane {

struct Options {
  bool headless = false;
  float step = 1.0f / 60.0f;  // seconds of game time per frame
  bool stepGiven = false;     // in a window frames follow the clock unless --step is given
  int width = 1280;           // window size in pixels
  int height = 720;
  std::string dataDir;           // empty: the default data directory
  std::optional<uint64_t> seed;  // fixes every random generator
  long long frames = -1;         // stop after this many frames; -1: no limit
  std::string script;            // play script to run
  std::string scene;             // first scene; empty: the build list's first
  std::string assets;            // the assets directory
  std::string screenshot;        // a PNG of the last frame; headless, drawn in a hidden window
  std::string ads;               // the simulated ad network's settings file (docs/ads-settings.md)
  std::string record;            // write the window session as a play script (docs/play-scripts.md)
  bool help = false;
  bool version = false;
  bool listCommands = false;     // print the play-script commands and stop
  bool listComponents = false;   // print the component types and their fields and stop
};

// The assets directory when --assets is not given: $SOLVANE_ASSETS, else the
// one found beside the program (DefaultAssetsDirectory).
std::string DefaultAssetsDir();

// Nothing (and `error` says why) for an unknown flag or a bad value; an
// unknown flag close to a known one names that one.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
std::string UsageText();
std::string VersionText();

// A window or screen side in pixels: a whole number from kMinPixels to kMaxPixels.
inline constexpr int kMinPixels = 160;
inline constexpr int kMaxPixels = 7680;
std::optional<int> ParsePixels(std::string_view text);

// The known flag nearest to `flag` by edit distance, when it is close enough
// to be a slip of the keys; empty otherwise.
std::string NearestFlag(std::string_view flag);

}  // namespace solvane
