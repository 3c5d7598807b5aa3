/*
 * Registers the build-variant records and their holder with the reflection layer by field name,
 * and defines the holder's shared record. Both operations have empty bodies, so calling them
 * leaves the scene and the shared record as they were.
 */
#include "hub/app_configuration.h"

#include "hub/start_scene_manager.h"

namespace solvane {

// One record for the whole program, default-constructed: empty strings and lists, version code 0
// and both flags false.
AppConfiguration ConfigurationManager::current_;

SOLVANE_REGISTER(ConfigurationManager) {
  using M = ConfigurationManager;
  t.Field("appConfigurations", &M::appConfigurations);
  t.Field("ContentAppList", &M::ContentAppList);
  t.Field("Promotion", &M::Promotion);
  t.Field("startSceneManager", &M::startSceneManager);
  // Registered although its body is empty, so a look-up of this method by name still finds it.
  t.Method("UpdateConfigurationDetailsInStartSceneManager",
           &M::UpdateConfigurationDetailsInStartSceneManager);
}

// A variant is chosen when the app is built, not while it runs.
void ConfigurationManager::SwitchConfiguration(const AppConfiguration& /*config*/) {}

void ConfigurationManager::UpdateConfigurationDetailsInStartSceneManager() {}

}  // namespace solvane

using solvane::AdUnit;
using solvane::AppConfiguration;

SOLVANE_RECORD(AdUnit) {
  r.Field("adType", &AdUnit::adType);
  r.Field("adID", &AdUnit::adID);
}

SOLVANE_RECORD(AppConfiguration) {
  using C = AppConfiguration;
  r.Field("appName", &C::appName);
  r.Field("productName", &C::productName);
  r.Field("version", &C::version);
  r.Field("bundleVersionCode", &C::bundleVersionCode);
  r.Field("packageName", &C::packageName);
  r.Field("appIcon", &C::appIcon);
  r.Field("scenesForBuild", &C::scenesForBuild);
  r.Field("adUnits", &C::adUnits);
  r.Field("googleServicesJson", &C::googleServicesJson);
  r.Field("googleServicesFileName", &C::googleServicesFileName);
  r.Field("isSingleVRSolvaneApp", &C::isSingleVRSolvaneApp);
  r.Field("enabledContentItem", &C::enabledContentItem);
  r.Field("masterSolvaneApp", &C::masterSolvaneApp);
}
