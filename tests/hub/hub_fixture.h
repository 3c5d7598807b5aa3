/*
 * Gives hub tests a small start scene wired by hand, so they need no scene file. A test calls
 * Build, adjusts nodes or fields, and then steps the engine, which is when the components start.
 * The manager, menu, log and analytics bridge are linked through their public fields, and the
 * fixture keeps pointers to them for the checks. Events and opened addresses are read back from
 * recorded lists.
 */
#pragma once
// A start scene built in code: the menu with its panels, the manager with its
// labels, the on-screen log and the analytics bridge.

#include <gtest/gtest.h>

#include "ads/firebase_setup.h"
#include "ads/promotion_button.h"
#include "ads/rate_app_popup.h"
#include "ads/store_page.h"
#include "hub/gdpr.h"
#include "hub/start_scene_manager.h"
#include "hub/start_scene_menu.h"
#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "platform/os/application.h"
#include "platform/os/url_opener.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "vr/debug_log_component.h"

namespace solvane::test {

// Build is optional: a test that needs only the store and the recorded events can leave the scene
// empty, and the node pointers then stay null.
class HubFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    // The list of opened addresses is not part of the fixture, so entries from an earlier test
    // would upset checks on its size.
    os::ClearOpenedAddresses();
  }
  void TearDown() override { Log::SetStderrEnabled(true); }

  // The active flag is set while the node is still detached, so a hidden node joins the scene
  // already hidden.
  SceneNode* Child(SceneNode* parent, const std::string& name, bool active = true) {
    auto n = SceneNode::CreateDetached(name);
    n->SetActive(active);
    return engine.Attach(std::move(n), *parent);
  }

  // Builds the nodes; nothing starts until the first Step.
  void Build(const std::string& defaultState = "Consent") {
    // The manager comes first because the menu, the log and the bridge are all stored in its
    // fields further down.
    managerNode = engine.CreateNode("StartSceneManager");
    manager = managerNode->AddComponent<StartSceneManager>();
    menuNode = engine.CreateNode("Menu");
    // Panels are stored hidden, as in the scene file: the menu shows the first
    // one at its start, and only then does the consent screen start.
    for (const char* panel : {"MainView", "ItemSettings", "PopUp", "InterstitialLoader", "Loader"})
      Child(menuNode, panel, false);
    SceneNode* consent = Child(menuNode, "Consent", false);
    consent->AddComponent<Gdpr>();
    menu = menuNode->AddComponent<StartSceneMenu>();
    menu->defaultState = defaultState;

    SceneNode* mainView = menuNode->FindChild("MainView");
    coins = Child(mainView, "Coins")->AddComponent<ui::RichLabel>();
    diamonds = Child(mainView, "Diamonds")->AddComponent<ui::RichLabel>();
    reward = Child(mainView, "Reward")->AddComponent<ui::Text>();
    manager->coinsTextObj = coins;
    manager->diamondsTextObj = diamonds;
    manager->rewardTextObj = reward;
    manager->StartSceneMenu = menu;

    SceneNode* logNode = engine.CreateNode("DebugLog");
    debugLog = logNode->AddComponent<DebugLogComponent>();
    logLabel = Child(logNode, "Output")->AddComponent<ui::Text>();
    debugLog->LogOutput = logLabel;
    manager->DebugLogComponent = debugLog;

    SceneNode* fb = engine.CreateNode("FirebaseSetup");
    firebase = fb->AddComponent<FirebaseSetup>();
    firebase->StartSceneManager = Ref<StartSceneManager>(manager);
    // The bridge and the manager point at each other, so both must exist before either link is
    // made.
    manager->FirebaseSetup = Link<AnalyticsEvents>::On(fb);

    // The entries differ on purpose: the first and third share their first field but not their
    // second, the fourth has an empty second field, and CoinHunt alone has an icon.
    manager->appList = {
        {"AutumnDemo1", "AutumnDemo1", "Autumn", {}},
        {"CoinHunt", "CoinHunt", "Coin hunt", AssetRef(AssetKind::Sprite, "icons/coin.png")},
        {"AutumnDemo1", "Other", "Second entry", {}},
        {"NoScene", "", "Broken", {}},
    };
    manager->MiniAppsList = {{"CoinHunt"}};
  }

  // Names come in the order they were recorded, so a test can compare the whole sequence or just
  // the last one.
  std::vector<std::string> EventNames() const {
    std::vector<std::string> out;
    for (auto& e : analytics::RecordedEvents()) out.push_back(e.name);
    return out;
  }

  Engine engine;
  // This and prefs refer into engine, so engine must stay declared first.
  Scene& scene = engine.CreateScene("Start", 0);
  analytics::Service analyticsService{analytics::Options{}};
  Prefs& prefs = *engine.prefs();
  SceneNode* managerNode = nullptr;
  SceneNode* menuNode = nullptr;
  StartSceneManager* manager = nullptr;
  StartSceneMenu* menu = nullptr;
  DebugLogComponent* debugLog = nullptr;
  FirebaseSetup* firebase = nullptr;
  ui::RichLabel* coins = nullptr;
  ui::RichLabel* diamonds = nullptr;
  ui::Text* reward = nullptr;
  ui::Text* logLabel = nullptr;
};

}  // namespace solvane::test
