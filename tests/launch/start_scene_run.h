#pragma once
// The real start scene from assets/, running in an engine with the simulated ad
// network and the analytics service, as the game runs it headless.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hub/start_scene_manager.h"
#include "platform/ads/ads.h"
#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/os/focus.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

namespace solvane::test {

class StartSceneRun : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 30;

  StartSceneRun() {
    Log::SetStderrEnabled(false);
    ads::MobileAdsEventExecutor::Update();  // nothing left over from other tests
    os::ResetFocus();
    network = std::make_unique<ads::Network>(engine);
  }
  ~StartSceneRun() override {
    Screen::State() = savedScreen;
    engine.Shutdown();
    network.reset();
    os::FeedFocus(true);
    Log::SetStderrEnabled(true);
  }

  // Loads "Start" and runs it until the consent screen has moved on to the main view.
  void StartHub() {
    ASSERT_NE(scenes.LoadSceneNow("Start"), nullptr);
    for (int i = 0; i < 60 && !Active("Canvas/Menu/MainView"); ++i) Frames(1);
    ASSERT_TRUE(Active("Canvas/Menu/MainView"));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  void Seconds(double s) { Frames(int(s / kFrame + 0.5)); }

  // A node of the open scenes by path (inactive ones too); null when there is none.
  SceneNode* At(const std::string& path) const {
    for (int i = 0; i < scenes.sceneCount(); ++i)
      if (SceneNode* n = scenes.GetSceneAt(i)->FindByPath(path)) return n;
    return nullptr;
  }
  bool Active(const std::string& path) const {
    SceneNode* n = At(path);
    return n && n->activeInHierarchy();
  }
  StartSceneManager* Manager() const {
    SceneNode* n = At("StartSceneManager");
    return n ? n->GetComponent<StartSceneManager>() : nullptr;
  }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> out;
    for (auto& e : analytics::RecordedEvents()) out.push_back(e.name);
    return out;
  }

  ScreenState savedScreen = Screen::State();
  Engine engine;
  Prefs& prefs = *engine.prefs();
  SceneManager scenes{engine, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
  analytics::Service analyticsService{analytics::Options{}};
  std::unique_ptr<ads::Network> network;
  LogCapture log;
};

}  // namespace solvane::test
