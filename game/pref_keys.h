#pragma once
// The preference keys the hub and its mini-apps share. Every game module
// includes them from here, below the subsystems, so none reaches into another
// for a key.

namespace solvane::keys {

inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kDiamonds = "Diamonds";
inline constexpr const char* kVRMode = "VRMode";
inline constexpr const char* kAutomove = "Automove";
inline constexpr const char* kShowpointer = "Showpointer";
inline constexpr const char* kGamepad = "Gamepad";
inline constexpr const char* kQualityLevel = "QualityLevel";
inline constexpr const char* kConsecutiveLoginDays = "ConsecutiveLoginDays";
inline constexpr const char* kMinuteRewardLastTime = "MinuteRewardLastTime";
inline constexpr const char* kFiveMinutesRewardLastTime = "FiveMinutesRewardLastTime";
// The day (YYYYMMDD) whose midnight the last daily grant paid.
inline constexpr const char* kDailyRewardLastDay = "DailyRewardLastDay";
inline constexpr const char* kRated = "Rated";
inline constexpr const char* kAppOpensCount = "AppOpensCount";
inline constexpr const char* kPopupClosed = "PopupClosed";
// Suffixes of keys formed at run time.
inline constexpr const char* kItemUnlockedSuffix = "enabled";
inline constexpr const char* kListItemSuffix = "AppEnabled";
inline constexpr const char* kSelectedConfigurationIndex = "SelectedConfigurationIndex";

}  // namespace solvane::keys
