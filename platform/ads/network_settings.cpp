/*
 * Turns JSON into the simulated ad network's settings and stops at the first key or value it does
 * not accept. ForRun stacks the layers and calls LoadFile, which reads and parses the file and
 * hands the result to FromJson; that walks the top-level keys and passes each per-kind object to
 * ApplyKind. Values are written into a copy of the base, so a failure returns nullopt and leaves
 * the caller's base untouched. The reason goes to `error`, which may be null.
 */
#include "platform/ads/network_settings.h"

#include <fmt/format.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/stored_file.h"

namespace solvane::ads {

namespace {

using nlohmann::json;

// Leaves `out` alone on failure. JSON integers and fractions both pass; a number in quotes or a
// boolean does not.
bool ReadNumber(const json& v, double& out, bool nonNegative) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (nonNegative && d < 0) return false;
  out = d;
  return true;
}

// Seconds from 0 to kMaxSettingSeconds; otherwise why not.
std::optional<std::string> ReadSeconds(const json& v, double& out) {
  double d = 0;
  if (!ReadNumber(v, d, true)) return "expected seconds, 0 or more";
  if (d > kMaxSettingSeconds) return fmt::format("expected seconds, at most {}", kMaxSettingSeconds);
  out = d;
  return std::nullopt;
}

// Writes straight into `k` as it goes, so a bad key leaves the earlier ones applied. FromJson can
// live with that because `k` belongs to its working copy, which it drops on failure. `where` is
// just the name shown in messages: a kind's key, or "all".
bool ApplyKind(const json& j, AdKindSettings& k, std::string_view where, std::string* error) {
  auto fail = [&](const std::string& key, std::string_view what) {
    if (error) *error = fmt::format("ad network settings: \"{}\".\"{}\": {}", where, key, what);
    return false;
  };
  if (!j.is_object()) {
    if (error) *error = fmt::format("ad network settings: \"{}\" must be an object", where);
    return false;
  }
  for (auto& [key, v] : j.items()) {
    double d = 0;
    if (key == "fillRate") {
      // ReadNumber has already refused negatives, so only the upper bound is left to check: 0 and
      // 1 pass, 1.5 fails.
      if (!ReadNumber(v, d, true) || d > 1) return fail(key, "expected a number from 0 to 1");
      k.fillRate = static_cast<float>(d);
    } else if (key == "latency" || key == "showSeconds") {
      if (auto why = ReadSeconds(v, d)) return fail(key, *why);
      (key == "latency" ? k.latency : k.showSeconds) = d;
    } else if (key == "rewardAmount") {
      // Negative amounts are let through here, unlike the rates and times above.
      if (!ReadNumber(v, d, false)) return fail(key, "expected a number");
      k.rewardAmount = d;
    } else if (key == "showFails" || key == "reward") {
      if (!v.is_boolean()) return fail(key, "expected true or false");
      (key == "showFails" ? k.showFails : k.reward) = v.get<bool>();
    } else if (key == "error" || key == "showFailMessage" || key == "rewardType" || key == "currencyCode") {
      if (!v.is_string()) return fail(key, "expected a text");
      std::string& target = key == "error"             ? k.error
                            : key == "showFailMessage" ? k.showFailMessage
                            : key == "rewardType"      ? k.rewardType
                                                       : k.currencyCode;
      target = v.get<std::string>();
    } else if (key == "paidValue") {
      // A whole number that fits the paid event's 64-bit value; a larger one would wrap.
      if (!v.is_number_integer() ||
          (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())))
        return fail(key, "expected a whole number of micros");
      // Negative whole numbers pass too. 1500.0 was refused above, since the parser stores it as a
      // floating-point number.
      k.paidValue = v.get<int64_t>();
    } else {
      return fail(key, "unknown setting");
    }
  }
  return true;
}

}  // namespace

// Sets the kinds whose run time differs from AdKindSettings' 5 seconds; a kind not named here
// keeps that value.
NetworkSettings::NetworkSettings() {
  (*this)[AdKind::Banner].showSeconds = 0;
  (*this)[AdKind::Rewarded].showSeconds = 10;
  (*this)[AdKind::RewardedInterstitial].showSeconds = 10;
  (*this)[AdKind::AppOpen].showSeconds = 4;
}

std::optional<NetworkSettings> NetworkSettings::FromJson(const json& j, std::string* error,
                                                         const NetworkSettings& base) {
  if (!j.is_object()) {
    if (error) *error = "ad network settings: expected an object";
    return std::nullopt;
  }
  // Keys absent from the JSON keep the value they have in `base`.
  NetworkSettings s = base;
  auto fail = [&](const std::string& key, std::string_view what) -> std::optional<NetworkSettings> {
    if (error) *error = fmt::format("ad network settings: \"{}\": {}", key, what);
    return std::nullopt;
  };
  // "all" first, so that a kind's own values win whatever the key order.
  if (j.contains("all"))
    for (auto& k : s.kinds)
      if (!ApplyKind(j["all"], k, "all", error)) return std::nullopt;
  for (auto& [key, v] : j.items()) {
    double d = 0;
    // Already applied before this loop. With {"all": {"latency": 1}, "rewarded": {"latency": 3}}
    // every kind first gets 1, then rewarded gets 3; applying "all" again here could undo that.
    if (key == "all") continue;
    if (auto kind = ParseAdKind(key)) {
      if (!ApplyKind(v, s[*kind], key, error)) return std::nullopt;
    } else if (key == "seed") {
      // The parser stores whole numbers from 0 up as unsigned, so this one test turns away -1, 7.0
      // and "7" alike.
      if (!v.is_number_unsigned()) return fail(key, "expected a whole number, 0 or more");
      s.seed = v.get<uint64_t>();
    } else if (key == "initLatency" || key == "inspectorSeconds") {
      if (auto why = ReadSeconds(v, d)) return fail(key, *why);
      (key == "initLatency" ? s.initLatency : s.inspectorSeconds) = d;
    } else if (key == "autoClose") {
      if (!v.is_boolean()) return fail(key, "expected true or false");
      s.autoClose = v.get<bool>();
    } else if (key == "inspectorError" || key == "deviceId") {
      if (!v.is_string()) return fail(key, "expected a text");
      (key == "inspectorError" ? s.inspectorError : s.deviceId) = v.get<std::string>();
    } else {
      return fail(key, "unknown setting");
    }
  }
  return s;
}

std::optional<NetworkSettings> NetworkSettings::LoadFile(const std::filesystem::path& path,
                                                         std::string* error, const NetworkSettings& base) {
  auto fail = [&](std::string_view what) -> std::optional<NetworkSettings> {
    if (error) *error = fmt::format("ad network settings: {}: {}", path.string(), what);
    return std::nullopt;
  };
  // Read only as a regular file of a bounded size: a FIFO or a device given here must not hold the start.
  const StoredFileRead read = ReadStoredFile(path, 1 << 20);
  if (read.state == StoredFileRead::State::Missing) return fail("cannot be read");
  if (read.state != StoredFileRead::State::Read)
    return fail(read.error == "not a regular file but a folder" ? "is a folder, not a settings file"
                                                                : "cannot be read: " + read.error);
  // The false turns exceptions off: malformed text yields a discarded value, tested next, instead
  // of a throw.
  const json j = json::parse(read.bytes, nullptr, false);
  if (j.is_discarded()) return fail("is not valid JSON (or holds a number too large to read)");
  std::string why;
  auto s = FromJson(j, &why, base);
  // FromJson reports into the local `why` so that the path can be added, and so that a null
  // `error` is still fine.
  if (!s && error) *error = fmt::format("{} (in {})", why, path.string());
  return s;
}

std::optional<NetworkSettings> NetworkSettings::ForRun(const std::filesystem::path& file, bool autoClose,
                                                       std::optional<uint64_t> seed, std::string* error) {
  NetworkSettings s;
  s.autoClose = autoClose;
  if (!file.empty()) {
    // `s` goes in as the base, so the autoClose argument holds unless the file sets its own. A
    // named file that cannot be used fails the whole call; there is no fallback to the defaults.
    auto fromFile = LoadFile(file, error, s);
    if (!fromFile) return std::nullopt;
    s = *fromFile;
  }
  // Tests whether a seed was given, not its value, so a seed of 0 also replaces the file's.
  if (seed) s.seed = *seed;
  return s;
}

}  // namespace solvane::ads
