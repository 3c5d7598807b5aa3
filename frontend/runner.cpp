#include "frontend/runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

#include "frontend/play_script.h"
#include "frontend/record/recorder.h"
#include "frontend/record/session.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/async/dispatcher.h"
#include "platform/consent/consent_service.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/os/application.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"

namespace solvane {

namespace {

// A frame time a play script asked for (frame-time), in place of the run's step.
std::optional<float> g_scriptStep;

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

namespace {

// Why a file cannot be written where it is asked for; empty when it can.
std::string WriteProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);
  const fs::path folder = file.parent_path();
  if (fs::is_directory(file, ec)) return "it is a folder";
  if (!fs::is_directory(folder, ec)) return "its folder does not exist";
  // A file that is there is written in place: its own permission is the one that counts.
  if (fs::exists(file, ec) ? access(file.c_str(), W_OK) != 0 : access(folder.c_str(), W_OK) != 0)
    return "no permission to write it";
  return {};
}

// The build list, read once before the scene manager reads it: a list that
// cannot be read, or of which nothing is left, stops the run with one line.
bool CheckBuildList(const std::string& assets) {
  const SceneFileText text = ReadSceneFile(assets, "scenes/build.json");
  std::vector<std::string> problems;
  BuildList list;
  if (!text.ok())
    problems.push_back(text.error);
  else
    list = BuildList::FromJson(text.json, text.file, problems);
  if (problems.empty() || list.count() > 0) return true;  // a few bad names are reported by the scene manager
  Log::Error("The build list is damaged, no scene can start: {}{}", problems.front(),
             problems.size() > 1 ? fmt::format(" (and {} more problems)", problems.size() - 1) : "");
  return false;
}

}  // namespace

bool Runner::CheckPaths(const Options& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(options.assets, ec)) {
    Log::Error("The assets folder '{}' does not exist (--assets, $SOLVANE_ASSETS)", options.assets);
    return false;
  }
  // Found out now, not after the whole run.
  if (!options.screenshot.empty())
    if (const std::string why = WriteProblem(options.screenshot); !why.empty()) {
      Log::Error("The screenshot '{}' cannot be written: {}", options.screenshot, why);
      return false;
    }
  if (!options.record.empty())
    if (const std::string why = WriteProblem(options.record); !why.empty()) {
      Log::Error("The recording '{}' cannot be written: {}", options.record, why);
      return false;
    }
  return true;
}

int Runner::Run() {
  if (!CheckPaths(options_)) return 2;
  if (!options_.dataDir.empty()) SetDataDirectory(options_.dataDir);
  const std::filesystem::path dataDir = DataDirectory();
  // A data directory that could not be made has been reported already.
  std::error_code dirError;
  if (!std::filesystem::is_directory(dataDir, dirError)) return 2;
  auto logFile = std::make_shared<FileLogSink>((dataDir / "solvane.log").string());
  if (!logFile->ok()) {
    if (const int e = logFile->openError(); e == ELOOP || e == EINVAL || e == ENXIO)
      Log::Error("The log '{}' is a link or not a file; it is not followed or written (--data-dir)",
                 (dataDir / "solvane.log").string());
    else
      Log::Error("The data directory '{}' cannot be written (--data-dir)", dataDir.string());
    return 2;
  }
  // Two games on one store would overwrite each other's saves.
  if (!logFile->TryLock()) {
    Log::Error("The data directory '{}' is in use by another running game (--data-dir)", dataDir.string());
    return 2;
  }
  Log::AddSink(logFile);
  struct SinkGuard {
    std::shared_ptr<FileLogSink> sink;
    ~SinkGuard() { Log::RemoveSink(sink); }
  } sinkGuard{logFile};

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

  // A recorded session, replayed: its seed, screen, frame lengths and clock.
  // A recording: a seed of its own if none is given, and the clock from now
  // on moved by the frames. Either way the clock is the session's.
  record::SetFrameStep(std::nullopt);
  const record::Session* replayed = script && script->session() ? &*script->session() : nullptr;
  std::optional<record::Session> recording;
  if (replayed) {
    options_.seed = replayed->seed;
    options_.width = replayed->width;
    options_.height = replayed->height;
    record::SetFrameStep(replayed->firstStep);
    LocalClock::Shared().Set(replayed->clock);
  }
  if (!options_.record.empty()) {
    // A replay recorded again keeps its session's seed and clock.
    if (!options_.seed) options_.seed = std::random_device{}() & 0x7fffffff;
    const DateTime now = LocalClock::Shared().Now();
    recording = record::Session{*options_.seed, Screen::State().width, Screen::State().height, options_.step,
                                now - TimeSpan::FromTicks(now.Ticks() % TimeSpan::TicksPerSecond)};
    LocalClock::Shared().Set(recording->clock);
  }
  const bool sessionClock = replayed || recording.has_value();
  // The services answer in the frames the recording saw: never alongside the frame (SOLVANE_DISPATCH).
  std::optional<async::Dispatcher::ScopedDefaultMode> sessionDispatch;
  if (sessionClock) sessionDispatch.emplace(async::Dispatcher::Mode::Deterministic);

  if (options_.seed) SetGlobalSeed(*options_.seed);
  // Headless, the screen has the asked size so the UI lays out as in a window of it.
  if (options_.headless) {
    Screen::State().width = options_.width;
    Screen::State().height = options_.height;
  }
  SetAssetsRoot(options_.assets);
  if (std::filesystem::exists(std::filesystem::path(options_.assets) / "build_settings.json", dirError))
    os::LoadBuildSettings((std::filesystem::path(options_.assets) / "build_settings.json").string());
  if (!CheckBuildList(options_.assets)) return 2;
  std::unique_ptr<record::Recorder> recorder;
  if (recording) {
    recorder = std::make_unique<record::Recorder>(options_.record);
    if (!recorder->ok()) return 2;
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
  // A replayed window session waits for the player as the window did.
  auto adSettings =
      ads::NetworkSettings::ForRun(options_.ads, options_.headless && !replayed, options_.seed, &adsError);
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
  if (replayed) viewer::Viewer::Shared().scanTimeout = 0;

  Log::Info("Solvane {}: assets '{}', data '{}', step {:.4f} s{}{}",
            options_.headless ? "headless" : "window", options_.assets, dataDir.string(), options_.step,
            options_.seed ? fmt::format(", seed {}", *options_.seed) : "",
            options_.frames >= 0 ? fmt::format(", at most {} frames", options_.frames) : "");
  if (replayed)
    Log::Info("Replaying a recorded session: seed {}, screen {}x{}, clock from {}", replayed->seed,
              replayed->width, replayed->height, SortableDateTimeText(replayed->clock));
  if (recorder) {
    recorder->Begin(engine, *recording, *adSettings);
    Log::Info("Recording the session to {} (seed {})", recorder->file(), recording->seed);
  }

  // The script's log begins before the first scene loads, so that its guard sees that load too.
  g_scriptStep.reset();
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
  // Right after the script: where a replay's commands run.
  if (recorder) {
    engine.AddSystem(Stage::Input, "recorder", [&] { recorder->Tick(); });
    engine.AddSystem(Stage::Render, "recorder: head", [&] { recorder->NoteHead(); });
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
    float step = g_scriptStep.value_or(options_.step);
    if (realTime && !g_scriptStep) {
      auto now = std::chrono::steady_clock::now();
      step = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.25f);
      last = now;
    }
    // A replayed session's frames last what the recorded ones did.
    if (const auto recorded = record::FrameStep()) step = *recorded;
    if (recorder) recorder->EndFrameInput(step);
    if (sessionClock) LocalClock::Shared().Advance(record::ClockStep(step));
    engine.Step(step);
    ++frames;
    if (script && scriptStatus != script::Status::Pending) break;
  }

  bool recordingFailed = false;
  if (recorder) {
    recordingFailed = !recorder->Finish();
    if (!recordingFailed) Log::Info("Recorded {} frames to {}", recorder->frames(), recorder->file());
  }
  bool screenshotFailed = false;
  if (!options_.screenshot.empty()) {
    if (presenter_ && presenter_->Screenshot(options_.screenshot)) {
      Log::Info("Screenshot written to {}", options_.screenshot);
    } else {
      // The presenter has said why it could not be written.
      if (!presenter_) Log::Error("No screenshot: there is no window to draw in");
      screenshotFailed = true;
    }
  }
  const double gameTime = engine.time().time;
  Log::Info("Ran {} frames ({:.2f} s of game time); open scenes at the end: {}{}", frames, gameTime,
            openScenes, engine.quitRequested() ? "; quit" : "");
  engine.Shutdown();

  // The run's progress that never reached the disk is a failure of the run, whatever the script says.
  const bool saveFailed = !prefs.Save();
  if (saveFailed) Log::Error("The progress of this run could not be saved to '{}'", prefs.File().string());
  const int done = screenshotFailed || recordingFailed || saveFailed ? 2 : 0;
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

SOLVANE_SCRIPT_COMMAND(frame_time, "frame-time SECONDS|off",
                       "from the next frame on, every frame takes SECONDS of game time, as on a device that "
                       "draws at that rate (off: the run's own step again)") {
  if (ctx.Arg(0) == "off") {
    g_scriptStep.reset();
    return script::Status::Done;
  }
  auto s = ctx.NumberArg(0, 0.001, 0.25);
  if (!s) return ctx.Fail(fmt::format("'{}' is not a frame time from 0.001 to 0.25 seconds", ctx.Arg(0)));
  g_scriptStep = float(*s);
  return script::Status::Done;
}

}  // namespace solvane
