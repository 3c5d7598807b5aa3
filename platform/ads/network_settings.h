#pragma once
// How the simulated ad network answers: per ad kind, the fill rate, a load
// error, the latency, a show failure, how long a shown ad runs and its reward;
// for the whole network, the seed of its fill draws, whether a shown ad closes
// itself and the inspector's answer. Read from a JSON file (`solvane --ads
// FILE`, described in docs/ads-settings.md) or set by play scripts.

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/ads/ad_types.h"

namespace solvane::ads {

// The longest latency or duration a setting may give. No real network takes
// ten minutes to answer; a larger value is a slip, and one near the double's
// limit would overflow the clock it is added to.
inline constexpr double kMaxSettingSeconds = 600;

struct AdKindSettings {
  float fillRate = 1;      // chance that a load fills: 0 never, 1 always
  std::string error;       // not empty: every load fails with this message
  double latency = 0.5;    // game seconds from a load to its answer
  bool showFails = false;  // every show fails with showFailMessage
  std::string showFailMessage = "The ad could not be shown.";
  double showSeconds = 5;  // game seconds a shown ad runs before it can be closed
  bool reward = true;      // the rewarded kinds grant their reward when the ad has run its time
  std::string rewardType = "coins";
  double rewardAmount = 10;
  int64_t paidValue = 1500;  // micros of currencyCode, reported by the paid event
  std::string currencyCode = "USD";
};

struct NetworkSettings {
  NetworkSettings();

  uint64_t seed = 1;         // of the fill draws
  double initLatency = 0.2;  // game seconds until initialisation completes
  // A shown ad (and the inspector) closes itself once it can be closed: the
  // headless runner's way; the window leaves it to its close button.
  bool autoClose = true;
  double inspectorSeconds = 2;
  std::string inspectorError;  // not empty: the inspector fails to open with this message
  // This device's id; requests listing it among the test devices get test ads.
  std::string deviceId = "SIMULATOR";
  std::array<AdKindSettings, kAdKindCount> kinds;

  AdKindSettings& operator[](AdKind kind) { return kinds[static_cast<size_t>(kind)]; }
  const AdKindSettings& operator[](AdKind kind) const { return kinds[static_cast<size_t>(kind)]; }

  // {"seed": 7, "autoClose": false, "all": {"latency": 1}, "rewarded": {"fillRate": 0}, ...}
  // over `base`: the top-level values, then "all" for every kind, then each
  // kind by its name. A key not listed in docs/ads-settings.md, or a value of
  // the wrong kind, is an error: nothing is returned and `error` says which
  // key and why.
  static std::optional<NetworkSettings> FromJson(const nlohmann::json& json, std::string* error,
                                                 const NetworkSettings& base = {});
  // FromJson of a file; an error names the file.
  static std::optional<NetworkSettings> LoadFile(const std::filesystem::path& path, std::string* error,
                                                 const NetworkSettings& base = {});
  // What a run of the game starts its network with: the defaults with
  // `autoClose` (headless runs close shown ads themselves, a window leaves
  // that to the player), then the values of `file` unless it is empty, then
  // `seed` if given (the run's seed wins over the file's).
  static std::optional<NetworkSettings> ForRun(const std::filesystem::path& file, bool autoClose,
                                               std::optional<uint64_t> seed, std::string* error);
};

}  // namespace solvane::ads
