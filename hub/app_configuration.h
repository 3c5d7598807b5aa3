#pragma once
// Build-variant records of the hub and their holder. The running game only
// carries them as scene data: applying a variant to a build (product name,
// package, icon, scene list, services file) is a build-time matter, so the
// holder's operations do nothing at run time and no variant is ever in force.

#include <string>
#include <vector>

#include "game/pref_keys.h"
#include "platform/core/reflection.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

struct AdUnit {
  std::string adType;
  std::string adID;
};

struct AppConfiguration {
  std::string appName;
  std::string productName;
  std::string version;
  int bundleVersionCode = 0;
  std::string packageName;
  AssetRef appIcon{AssetKind::Sprite};
  std::vector<std::string> scenesForBuild;
  std::vector<AdUnit> adUnits;
  AssetRef googleServicesJson{AssetKind::Text};
  std::string googleServicesFileName;
  bool isSingleVRSolvaneApp = false;
  Ref<SceneNode> enabledContentItem;
  bool masterSolvaneApp = false;
};

class ConfigurationManager : public Behaviour {
  SOLVANE_COMPONENT(ConfigurationManager, Behaviour)

  static constexpr const char* SelectedConfigKey = keys::kSelectedConfigurationIndex;
  static constexpr const char* GoogleServicesFileName = "google-services.json";

  std::vector<AppConfiguration> appConfigurations;
  Ref<SceneNode> ContentAppList;
  Ref<SceneNode> Promotion;
  Ref<StartSceneManager> startSceneManager;

  // The variant in force, shared by every holder. Nothing in the running game
  // sets it, so it stays an empty record.
  static const AppConfiguration& CurrentConfiguration() { return current_; }

  void SwitchConfiguration(const AppConfiguration& config);
  void UpdateConfigurationDetailsInStartSceneManager();

 private:
  static AppConfiguration current_;
};

}  // namespace solvane

SOLVANE_DECLARE_RECORD(solvane::AdUnit);
SOLVANE_DECLARE_RECORD(solvane::AppConfiguration);
