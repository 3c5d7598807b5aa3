/*
 * Answers look-ups in the start scene's app lists by exact, case-sensitive name, walking each list
 * from the front, and registers the two record types with the reflection layer under their member
 * names.
 */
#include "hub/app_catalogue.h"

namespace solvane {

std::optional<AppDetail> LookUpAppDetail(const std::vector<AppObject>& apps, const std::string& appName,
                                         const std::string& detail) {
  for (const AppObject& app : apps) {
    if (app.AppName != appName) continue;
    if (detail == "AppName") return AppDetail{app.AppName};
    if (detail == "SceneName") return AppDetail{app.SceneName};
    if (detail == "AppTitle") return AppDetail{app.AppTitle};
    if (detail == "AppIcon") return AppDetail{app.AppIcon};
    // The first entry of that name settles the answer, so an unknown detail does not go on to a
    // later duplicate.
    return std::nullopt;
  }
  return std::nullopt;
}

bool IsMiniGame(const std::vector<MiniAppObject>& miniApps, const std::string& appName) {
  for (const MiniAppObject& m : miniApps)
    if (m.AppName == appName) return true;
  return false;
}

}  // namespace solvane

using solvane::AppObject;
using solvane::MiniAppObject;

SOLVANE_RECORD(AppObject) {
  r.Field("AppName", &AppObject::AppName);
  r.Field("SceneName", &AppObject::SceneName);
  r.Field("AppTitle", &AppObject::AppTitle);
  r.Field("AppIcon", &AppObject::AppIcon);
}

SOLVANE_RECORD(MiniAppObject) { r.Field("AppName", &MiniAppObject::AppName); }
