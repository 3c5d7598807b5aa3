#include "frontend/runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "frontend/play_script.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_service.h"
#include "platform/input/input.h"
#include "platform/os/application.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"

namespace solvane {

namespace {

PresenterFactory g_presenterFactory = nullptr;

std::string OpenScenesText(const Engine& engine) {
  std::string out;
  for (auto& s : engine.scenes()) {
    if (!out.empty()) out += ", ";
    out += s->name();
    if (s.get() == engine.activeScene()) out += " (active)";
  }
  return out.empty() ? "none" : out;
}

}  // namespace

void SetPresenterFactory(PresenterFactory factory) { g_presenterFactory = factory; }
PresenterFactory GetPresenterFactory() { return g_presenterFactory; }

int Runner::Run() {
  if (!options_.dataDir.empty()) SetDataDirectory(options_.dataDir);
  const std::filesystem::path dataDir = DataDirectory();
  auto logFile = std::make_shared<FileLogSink>((dataDir / "solvane.log").string());
  if (logFile->ok())
    Log::AddSink(logFile);
  else
    Log::Error("Cannot write the log file in '{}'", dataDir.string());
  struct SinkGuard {
    std::shared_ptr<FileLogSink> sink;
    ~SinkGuard() {
      if (sink->ok()) Log::RemoveSink(sink);
    }
  } sinkGuard{logFile};

  if (options_.seed) SetGlobalSeed(*options_.seed);
  // Headless, the screen has the asked size so the UI lays out as in a window of it.
  if (options_.headless) {
    Screen::State().width = options_.width;
    Screen::State().height = options_.height;
  }
  SetAssetsRoot(options_.assets);
  if (std::filesystem::exists(std::filesystem::path(options_.assets) / "build_settings.json"))
    os::LoadBuildSettings((std::filesystem::path(options_.assets) / "build_settings.json").string());

  // The script is checked whole before anything runs.
  std::optional<PlayScript> script;
  if (!options_.script.empty()) {
    std::string error;
    script = PlayScript::Load(options_.script, error);
    if (!script) {
      Log::Error("{}", error);
      return 2;
    }
  }

  // Declared before the engine, so the engine's last commit at shutdown still has its store.
  Prefs prefs(dataDir / "prefs.json");
  Engine engine;
  engine.SetPrefs(&prefs);
  engine.mutableTime().maximumDeltaTime = std::max(engine.time().maximumDeltaTime, options_.step);
  SceneManager scenes(engine, options_.assets);
  // The platform services live as long as the engine; their per-frame work
  // runs as engine systems.
  // Headless, a shown ad closes itself when its time is up; in a window the player closes it.
  std::string adsError;
  auto adSettings = ads::NetworkSettings::ForRun(options_.ads, options_.headless, options_.seed, &adsError);
  if (!adSettings) {
    Log::Error("{}", adsError);
    return 2;
  }
  ads::Network adNetwork(engine, *adSettings);
  consent::Service consentService(engine, consent::Settings{}, consent::DefaultStateFile());
  analytics::Service analyticsService(analytics::Options{analytics::DefaultEventsFile(), {}, {}});
  input::Input::Bind(engine);
  xr::InstallSystems(engine);
  viewer::InstallSystems(engine);
  xr::InitializeOnStartup();

  Log::Info("Solvane {}: assets '{}', data '{}', step {:.4f} s{}{}", options_.headless ? "headless" : "window",
            options_.assets, dataDir.string(), options_.step,
            options_.seed ? fmt::format(", seed {}", *options_.seed) : "",
            options_.frames >= 0 ? fmt::format(", at most {} frames", options_.frames) : "");

  std::string first = options_.scene.empty() ? scenes.buildList().NameAt(0) : options_.scene;
  if (first.empty())
    Log::Error("No first scene: the build list is empty and --scene is not given");
  else
    scenes.LoadSceneNow(first);  // one that cannot be opened has been reported; the run goes on

  // Noted every frame: a quitting frame unloads everything before the loop sees it.
  std::string openScenes = OpenScenesText(engine);
  engine.AddSystem(Stage::Render, "run summary", [&] { openScenes = OpenScenesText(engine); });
  if (presenter_) {
    Presenter* p = presenter_;
    engine.AddSystem(Stage::Render, "presenter", [p, &engine] { p->Present(engine); });
  }

  script::Status scriptStatus = script::Status::Pending;
  if (script) {
    script->Begin();
    Log::Info("Running script {} ({} commands)", script->file(), script->commandCount());
    // Script commands act as the frame's input.
    engine.AddSystem(Stage::Input, "play script", [&] {
      if (scriptStatus == script::Status::Pending) scriptStatus = script->Tick(engine);
    });
  }

  // In a window frames follow the clock (vsync paces them) unless a fixed step
  // was asked for; headless they run back to back with the fixed step.
  const bool realTime = presenter_ && !options_.headless && !options_.stepGiven;
  auto last = std::chrono::steady_clock::now();
  long long frames = 0;
  while (!engine.quitRequested()) {
    if (options_.frames >= 0 && frames >= options_.frames) break;
    if (presenter_ && !presenter_->PumpEvents()) {
      engine.Quit();
    }
    float step = options_.step;
    if (realTime) {
      auto now = std::chrono::steady_clock::now();
      step = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.25f);
      last = now;
    }
    engine.Step(step);
    ++frames;
    if (script && scriptStatus != script::Status::Pending) break;
  }

  if (!options_.screenshot.empty()) {
    if (presenter_ && presenter_->Screenshot(options_.screenshot))
      Log::Info("Screenshot written to {}", options_.screenshot);
    else
      Log::Error("No screenshot: {}", presenter_ ? "it could not be written" : "there is no window to draw in");
  }
  const double gameTime = engine.time().time;
  Log::Info("Ran {} frames ({:.2f} s of game time); open scenes at the end: {}{}", frames, gameTime,
            openScenes, engine.quitRequested() ? "; quit" : "");
  engine.Shutdown();

  if (!script) return 0;
  if (scriptStatus == script::Status::Failed) {
    Log::Error("{}", script->failure());
    return 1;
  }
  if (scriptStatus == script::Status::Done || engine.quitRequested()) {
    Log::Info("script {}: passed, {} of {} commands in {} frames ({:.2f} s)", script->file(),
              script->finishedCommands(), script->commandCount(), frames, gameTime);
    return 0;
  }
  const script::Line* at = script->current();
  Log::Error("script {}:{}: {}\n  found: the run ended after {} frames before the script did", script->file(),
             at ? at->number : 0, at ? at->text : "", frames);
  return 1;
}

}  // namespace solvane
