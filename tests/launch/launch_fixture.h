#pragma once
// A start scene cut down to the launch: the manager with the ad-unit ids and
// one launchable app, the ad controller on the simulated network, the
// interstitial screen with its waiting and ready parts, and the on-screen log.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/google_admob_controller.h"
#include "hub/interstitial_loader.h"
#include "hub/start_scene_manager.h"
#include "platform/ads/ads.h"
#include "platform/async/dispatcher.h"
#include "platform/core/log.h"
#include "platform/os/focus.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "vr/debug_log_component.h"

namespace solvane::test {

// Every log line with how many overlay lines had been written when it came,
// so an order across the engine log and the on-screen log can be checked.
class TraceSink : public LogSink {
 public:
  explicit TraceSink(const DebugLogComponent* overlay) : overlay_(overlay) {}
  void Write(const LogLine& line) override {
    std::lock_guard lock(mutex_);
    size_t overlayLines = 0;
    // The overlay is main-thread state; lines from the network's worker do not look at it.
    if (ads::Network* n = ads::Network::Current(); overlay_ && !(n && n->OnWorkerThread()))
      overlayLines = size_t(std::count(overlay_->logOutput.begin(), overlay_->logOutput.end(), '\n'));
    lines_.push_back({line.text, overlayLines});
  }
  // Overlay lines written before `text` was logged; -1 when it never was.
  long OverlayLinesBefore(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& [t, n] : lines_)
      if (t == text) return long(n);
    return -1;
  }

 private:
  const DebugLogComponent* overlay_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, size_t>> lines_;
};

class LaunchFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.1f;

  LaunchFixture() {
    Log::SetStderrEnabled(false);
    ads::MobileAdsEventExecutor::Update();  // nothing left over from other tests
    os::ResetFocus();
    network = std::make_unique<ads::Network>(engine);

    managerNode = engine.CreateNode("StartSceneManager");
    manager = managerNode->AddComponent<StartSceneManager>();
    manager->InterstitialID = "solvane/interstitial";
    manager->RewardedAdID = "solvane/rewarded";
    // A launch goes only to a catalogue app whose scene is in the build.
    scenes.SetBuildList(BuildList({"Start", "AutumnDemo1"}));
    manager->appList = {{"AutumnDemo1", "AutumnDemo1", "Autumn", {}}};
    manager->currentItem = "AutumnDemo1";

    SceneNode* logNode = engine.CreateNode("DebugLog");
    overlay = logNode->AddComponent<DebugLogComponent>();
    manager->DebugLogComponent = overlay;

    SceneNode* screen = engine.CreateNode("InterstitialLoader");
    loader = screen->AddComponent<InterstitialLoader>();
    loadingImg = Child(screen, "LoadingImg", true);
    loadingText = Child(screen, "LoadingText", true);
    waitingLabel = loadingText->AddComponent<ui::Text>();
    waitingLabel->text = "Loading ad...";
    nextButton = Child(screen, "Next", false);
    settings = Child(screen, "GameSettings", false);
    loader->LoadingImg = Ref<SceneNode>(loadingImg);
    loader->LoadingText = Ref<SceneNode>(loadingText);
    loader->NextButton = Ref<SceneNode>(nextButton);
    loader->GameSettings = Ref<SceneNode>(settings);
    manager->InterstitialLoader = loader;

    controllerNode = engine.CreateNode("GoogleAdMobController");
    controller = controllerNode->AddComponent<GoogleAdMobController>();
    controller->DebugLogComponent = ComponentOn<OverlayLog>(logNode);
    controller->StartSceneManager = Ref<SceneNode>(managerNode);
    status = Child(controllerNode, "Status", true)->AddComponent<ui::Text>();
    fps = Child(controllerNode, "Fps", true)->AddComponent<ui::Text>();
    controller->statusText = Ref<ui::Text>(status);
    controller->fpsMeter = Ref<ui::Text>(fps);
    manager->GoogleAdMobController = Link<InterstitialAds>::On(controllerNode);

    trace = std::make_shared<TraceSink>(overlay);
    Log::AddSink(trace);
  }
  ~LaunchFixture() override {
    Log::RemoveSink(trace);
    network.reset();
    os::FeedFocus(true);
    Log::SetStderrEnabled(true);
  }

  SceneNode* Child(SceneNode* parent, const std::string& name, bool active) {
    auto n = SceneNode::CreateDetached(name);
    n->SetActive(active);
    return engine.Attach(std::move(n), *parent);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  void Seconds(double s) { Frames(int(s / kFrame + 0.5)); }
  std::vector<std::string> OverlayLines() const {
    std::vector<std::string> out;
    std::string line;
    for (char c : overlay->logOutput) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }
  bool Ready() const {
    return !loadingImg->activeSelf() && !loadingText->activeSelf() && nextButton->activeSelf() &&
           settings->activeSelf();
  }

  Engine engine;
  SceneManager scenes{engine, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
  LogCapture log;
  std::unique_ptr<ads::Network> network;
  SceneNode* managerNode = nullptr;
  StartSceneManager* manager = nullptr;
  DebugLogComponent* overlay = nullptr;
  InterstitialLoader* loader = nullptr;
  SceneNode* loadingImg = nullptr;
  SceneNode* loadingText = nullptr;
  ui::Text* waitingLabel = nullptr;
  SceneNode* nextButton = nullptr;
  SceneNode* settings = nullptr;
  SceneNode* controllerNode = nullptr;
  GoogleAdMobController* controller = nullptr;
  ui::Text* status = nullptr;
  ui::Text* fps = nullptr;
  std::shared_ptr<TraceSink> trace;
};

}  // namespace solvane::test
