#pragma once
// Catalogue records of the start scene.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/scene/asset_ref.h"

namespace solvane {

struct AppObject {
  std::string AppName;
  std::string SceneName;
  std::string AppTitle;
  AssetRef AppIcon{AssetKind::Sprite};
};

struct MiniAppObject {
  std::string AppName;
};

// What a catalogue look-up answers: a text, or a sprite for the icon.
using AppDetail = std::variant<std::string, AssetRef>;

// The first entry named `appName`, by `detail` ("AppName", "SceneName",
// "AppTitle", "AppIcon"); nothing for no entry or any other detail.
std::optional<AppDetail> LookUpAppDetail(const std::vector<AppObject>& apps, const std::string& appName,
                                         const std::string& detail);
bool IsMiniGame(const std::vector<MiniAppObject>& miniApps, const std::string& appName);

}  // namespace solvane

SOLVANE_DECLARE_RECORD(solvane::AppObject);
SOLVANE_DECLARE_RECORD(solvane::MiniAppObject);
