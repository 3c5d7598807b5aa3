#include "frontend/runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "frontend/play_script.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_service.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/os/application.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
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

bool Runner::CheckPaths(const Options& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(options.assets, ec)) {
    Log::Error("The assets folder '{}' does not exist (--assets, $SOLVANE_ASSETS)", options.assets);
    return false;
  }
  if (!options.screenshot.empty()) {
    // Found out now, not after the whole run.
    const fs::path file = fs::absolute(options.screenshot, ec);
    const fs::path folder = file.parent_path();
    if (fs::is_directory(file, ec) || !fs::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0 ||
        (fs::exists(file, ec) && access(file.c_str(), W_OK) != 0)) {
      Log::Error("The screenshot '{}' cannot be written: {}", options.screenshot,
                 fs::is_directory(file, ec)      ? "it is a folder"
                 : !fs::is_directory(folder, ec) ? "its folder does not exist"
                                                 : "no permission to write it");
      return false;
    }
  }
  return true;
}

int Runner::Run() {
  if (!CheckPaths(options_)) return 2;
  if (!options_.dataDir.empty()) SetDataDirectory(options_.dataDir);
  const std::filesystem::path dataDir = DataDirectory();
  // A data directory that could not be made has been reported already.
  if (!std::filesystem::is_directory(dataDir)) return 2;
  auto logFile = std::make_shared<FileLogSink>((dataDir / "solvane.log").string());
  if (!logFile->ok()) {
    Log::Error("The data directory '{}' cannot be written (--data-dir)", dataDir.string());
    return 2;
  }
  Log::AddSink(logFile);
  struct SinkGuard {
    std::shared_ptr<FileLogSink> sink;
    ~SinkGuard() { Log::RemoveSink(sink); }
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

  // The script's log begins before the first scene loads, so that its guard sees that load too.
  if (script) script->Begin();

  // A run without its first scene shows nothing and would never end.
  std::string first = options_.scene.empty() ? scenes.buildList().NameAt(0) : options_.scene;
  if (first.empty()) {
    Log::Error("No first scene: the build list is empty and --scene is not given");
    return 2;
  }
  if (scenes.buildList().IndexOf(first) < 0) {
    Log::Error("No scene '{}' in the build list ({})", first, fmt::join(scenes.buildList().names(), ", "));
    return 2;
  }
  if (!scenes.LoadSceneNow(first)) return 2;  // the reason has been reported

  // Noted every frame: a quitting frame unloads everything before the loop sees it.
  std::string openScenes = OpenScenesText(engine);
  engine.AddSystem(Stage::Render, "run summary", [&] { openScenes = OpenScenesText(engine); });
  if (presenter_) {
    Presenter* p = presenter_;
    engine.AddSystem(Stage::Render, "presenter", [p, &engine] { p->Present(engine); });
  }

  script::Status scriptStatus = script::Status::Pending;
  if (script) {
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
  bool windowClosed = false;
  while (!engine.quitRequested()) {
    if (options_.frames >= 0 && frames >= options_.frames) break;
    if (presenter_ && !presenter_->PumpEvents()) {
      windowClosed = true;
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

  bool screenshotFailed = false;
  if (!options_.screenshot.empty()) {
    if (presenter_ && presenter_->Screenshot(options_.screenshot)) {
      Log::Info("Screenshot written to {}", options_.screenshot);
    } else {
      Log::Error("No screenshot: {}", presenter_ ? "it could not be written" : "there is no window to draw in");
      screenshotFailed = true;
    }
  }
  const double gameTime = engine.time().time;
  Log::Info("Ran {} frames ({:.2f} s of game time); open scenes at the end: {}{}", frames, gameTime,
            openScenes, engine.quitRequested() ? "; quit" : "");
  engine.Shutdown();

  const int done = screenshotFailed ? 2 : 0;
  if (!script) return done;
  if (scriptStatus == script::Status::Failed) {
    Log::Error("{}", script->failure());
    return 1;
  }
  // Passed only when every command is done (quit is the last one when it is there);
  // the run's own end (--frames, a closed window, the game quitting) is not the script's.
  if (scriptStatus == script::Status::Done) {
    Log::Info("script {}: passed, {} of {} commands in {} frames ({:.2f} s)", script->file(),
              script->finishedCommands(), script->commandCount(), frames, gameTime);
    return done;
  }
  const script::Line* at = script->current();
  const std::string why = options_.frames >= 0 && frames >= options_.frames
                              ? fmt::format("--frames {} ran out", options_.frames)
                              : std::string(windowClosed ? "the window was closed" : "the game quit");
  Log::Error("script {}:{}: {}\n  found: the run ended after {} frames ({}) before this command was done",
             script->file(), at ? at->number : 0, at ? at->text : "", frames, why);
  return 1;
}

}  // namespace solvane
