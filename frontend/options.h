#pragma once
// Command-line options of the game binary.

#include <cstdint>
#include <optional>
#include <string>

namespace solvane {

struct Options {
  bool headless = false;
  float step = 1.0f / 60.0f;     // seconds of game time per frame
  bool stepGiven = false;        // in a window frames follow the clock unless --step is given
  int width = 1280;              // window size in pixels
  int height = 720;
  std::string dataDir;           // empty: the default data directory
  std::optional<uint64_t> seed;  // fixes every random generator
  long long frames = -1;         // stop after this many frames; -1: no limit
  std::string script;            // play script to run
  std::string scene;             // first scene; empty: the build list's first
  std::string assets;            // the assets directory
  std::string screenshot;        // a PNG of the last frame; headless, drawn in a hidden window
  std::string ads;               // the simulated ad network's settings file (docs/ads-settings.md)
  bool help = false;
  bool listCommands = false;     // print the play-script commands and stop
};

// The assets directory when --assets is not given: $SOLVANE_ASSETS, else the
// one found beside the program (DefaultAssetsDirectory).
std::string DefaultAssetsDir();

// Nothing (and `error` says why) for an unknown flag or a bad value.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
std::string UsageText();

}  // namespace solvane
