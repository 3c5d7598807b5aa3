#pragma once
// The application as the operating system sees it: quitting, the build's
// product name and package identifier, and the screen's sleep timeout and
// brightness (kept in Screen::State(), which the front end applies).

#include <string>

namespace solvane::os {

struct BuildSettings {
  std::string productName = "Solvane";
  std::string packageIdentifier = "com.Halvorin.Solvane";
  // Where the app store's details pages live ("<scheme>://<host>/store/apps/details?id=...").
  std::string storeScheme = "https";
  std::string storeHost = "play.google.com";
};

// The compiled defaults until LoadBuildSettings or SetBuildSettings.
BuildSettings Build();
std::string productName();
std::string identifier();
void SetBuildSettings(BuildSettings settings);
// Reads {"productName", "packageIdentifier", "storeScheme", "storeHost"} (any may be left out).
// On a missing or bad file: an error line and the settings stay as they were.
bool LoadBuildSettings(const std::string& path);

// Asks the current engine to quit after this frame.
void Quit();

inline constexpr int kNeverSleep = -1;
inline constexpr int kSystemSetting = -2;
// Seconds, or kNeverSleep / kSystemSetting.
void SetSleepTimeout(int seconds);
int sleepTimeout();
// Clamped to 0..1; a value that is not a number is ignored.
void SetBrightness(float brightness);
float brightness();

}  // namespace solvane::os
