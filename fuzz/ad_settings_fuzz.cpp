// Feeds arbitrary bytes to the reader of the ad network's settings file
// (`solvane --ads FILE`), as the game reads it: from a file, as JSON, over the
// defaults of a run. It must never throw, must say why it refuses a file, and
// must keep what it accepts within the ranges docs/ads-settings.md gives.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ads/network_settings.h"

using namespace solvane;

namespace {

const std::string& FilePath() {
  // In memory where there is such a folder: the file is written once per input.
  static const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  static const std::string path =
      folder + "/solvane-ad-settings-fuzz-" + std::to_string(::getpid()) + ".json";
  static const bool removedAtExit = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
  (void)removedAtExit;
  return path;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool Seconds(double s) { return std::isfinite(s) && s >= 0 && s <= ads::kMaxSettingSeconds; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFile(FilePath(), data, size)) return 0;
  std::string error;
  const std::optional<ads::NetworkSettings> settings =
      ads::NetworkSettings::ForRun(FilePath(), /*autoClose=*/true, std::nullopt, &error);
  if (!settings) {
    if (error.empty()) __builtin_trap();  // a refusal must say why
    return 0;
  }
  if (!Seconds(settings->initLatency) || !Seconds(settings->inspectorSeconds)) __builtin_trap();
  for (const ads::AdKindSettings& kind : settings->kinds) {
    if (!(kind.fillRate >= 0 && kind.fillRate <= 1)) __builtin_trap();
    if (!Seconds(kind.latency) || !Seconds(kind.showSeconds)) __builtin_trap();
    if (!std::isfinite(kind.rewardAmount)) __builtin_trap();
  }
  return 0;
}
