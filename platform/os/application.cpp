/*
 * Keeps the build's names and store address behind a mutex, and passes quit, sleep and brightness
 * requests on to the engine and the screen state. Build settings are copied in and out whole, so a
 * reader cannot see a half-made change. Loading from JSON edits a private copy and publishes it
 * only after its last check. Sleep and brightness do not use that mutex; they are just stored in
 * Screen::State().
 */
#include "platform/os/application.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/stored_file.h"
#include "platform/scene/engine.h"

namespace solvane::os {

namespace {

// Function-local statics are built on first use, so the mutex and the settings are ready even for
// a call made during another file's static initialisation.
std::mutex& BuildMutex() {
  static std::mutex m;
  return m;
}

BuildSettings& BuildState() {
  static BuildSettings settings;
  return settings;
}

}  // namespace

BuildSettings Build() {
  std::lock_guard lock(BuildMutex());
  return BuildState();
}

std::string productName() { return Build().productName; }
std::string identifier() { return Build().packageIdentifier; }

void SetBuildSettings(BuildSettings settings) {
  std::lock_guard lock(BuildMutex());
  BuildState() = std::move(settings);
}

bool LoadBuildSettings(const std::string& path) {
  const StoredFileRead read = ReadStoredFile(path, 1 << 20);
  if (read.state != StoredFileRead::State::Read) {
    Log::Error("Build settings '{}' could not be read{}", path, read.error.empty() ? "" : ": " + read.error);
    return false;
  }
  // With exceptions off, malformed text yields a discarded value instead of throwing, and the next
  // check turns that into an error line.
  nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("Build settings '{}' are not a JSON object", path);
    return false;
  }
  // Starting from the current settings lets a file name only some members: one with just
  // "storeHost" keeps the other three. A bad value further down returns before SetBuildSettings,
  // so members already read are dropped with the copy.
  BuildSettings settings = Build();
  for (auto [key, member] : {std::pair{"productName", &BuildSettings::productName},
                             std::pair{"packageIdentifier", &BuildSettings::packageIdentifier},
                             std::pair{"storeScheme", &BuildSettings::storeScheme},
                             std::pair{"storeHost", &BuildSettings::storeHost}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_string() || j[key].get<std::string>().empty()) {
      Log::Error("Build settings '{}': '{}' must be a non-empty text", path, key);
      return false;
    }
    settings.*member = j[key].get<std::string>();
  }
  SetBuildSettings(std::move(settings));
  return true;
}

void Quit() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) {
    Log::Warning("Quit requested with no engine running");
    return;
  }
  Log::Info("Application quit requested");
  engine->Quit();
}

void SetSleepTimeout(int seconds) {
  // Values below the lowest named one fall back to the system setting: -5 is stored as -2, while
  // -1 (never sleep) and 30 are stored unchanged.
  if (seconds < kSystemSetting) seconds = kSystemSetting;
  Screen::State().sleepTimeout = seconds;
}

int sleepTimeout() { return Screen::State().sleepTimeout; }

void SetBrightness(float value) {
  // Clamping would not catch this: comparisons with NaN are false, so std::clamp would hand it
  // back and it would be stored.
  if (std::isnan(value)) return;
  Screen::State().brightness = std::clamp(value, 0.0f, 1.0f);
}

float brightness() { return Screen::State().brightness; }

}  // namespace solvane::os
