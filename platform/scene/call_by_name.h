#pragma once
// Calls between game modules that may not include each other. Behaviours link
// to each other by typed references (`Ref<T>` fields); a call goes by type and
// operation name only where the layering forbids the include. Those calls are:
//   - the hub and the shop asking the ad controller for ads (hub and economy
//     sit below ads, which includes them): "GoogleAdMobController" with
//     "RequestAndLoadInterstitialAd", "ShowInterstitialAd",
//     "RequestAndLoadRewardedAd" and "ShowRewardedAd";
//   - the start scene manager enabling the VR switch ("VRManager", which lives
//     with the VR code above the hub).
//   - the start scene manager and the shop items sending analytics events through
//     the analytics bridge ("FirebaseSetup", with the ads code):
//     "LogSavedPrefsToAnalytics" and "LogItemBoughtEvent".
// Everything else is a typed call.

#include <string_view>

#include "platform/scene/engine.h"

namespace solvane {

// Runs `method` of the component registered as `typeName` on `node`. A missing
// node, component or operation is one error line naming them, and false.
bool CallByName(const Ref<SceneNode>& node, std::string_view typeName, std::string_view method, const Arg& arg = {});
// The same on a component found before (see FindComponentByName); null is an error line.
bool CallByName(Component* target, std::string_view typeName, std::string_view method, const Arg& arg = {});

// The component registered as `typeName` on `node`, or null (no line written):
// for optional peers of another module.
Component* ComponentByName(const Ref<SceneNode>& node, std::string_view typeName);
// The first component registered as `typeName` on an active node of the loaded scenes.
Component* FindComponentByName(std::string_view typeName);

}  // namespace solvane
