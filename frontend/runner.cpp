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

namespace {

// Its own step because the data folder is the first thing a run holds and the
// last it lets go: its log, opened and locked for this game alone. Null after
// one error line when the folder cannot be used.
std::shared_ptr<FileLogSink> OpenDataFolder(const Options& options, std::filesystem::path& dataDir) {
  if (!options.dataDir.empty()) SetDataDirectory(options.dataDir);
  dataDir = DataDirectory();
  // A data directory that could not be made has been reported already.
  std::error_code dirError;
  if (!std::filesystem::is_directory(dataDir, dirError)) return nullptr;
  auto logFile = std::make_shared<FileLogSink>((dataDir / "solvane.log").string());
  if (!logFile->ok()) {
    if (const int e = logFile->openError(); e == ELOOP || e == EINVAL || e == ENXIO)
      Log::Error("The log '{}' is a link or not a file; it is not followed or written (--data-dir)",
                 (dataDir / "solvane.log").string());
    else
      Log::Error("The data directory '{}' cannot be written (--data-dir)", dataDir.string());
    return nullptr;
  }
  // Two games on one store would overwrite each other's saves.
  if (!logFile->TryLock()) {
    Log::Error("The data directory '{}' is in use by another running game (--data-dir)", dataDir.string());
    return nullptr;
  }
  return logFile;
}

// Takes the data folder's log out of the log when the run ends, however it ends.
struct RunLogSinkGuard {
  std::shared_ptr<FileLogSink> sink;
  ~RunLogSinkGuard() { Log::RemoveSink(sink); }
};

// Its own step because the script is checked whole before anything runs:
// false after its one error line.
bool LoadRunScript(const std::string& file, std::optional<PlayScript>& script) {
  if (file.empty()) return true;
  std::string error;
  script = PlayScript::Load(file, error);
  if (!script) {
    Log::Error("{}", error);
    return false;
  }
  return true;
}

// Its own step because the session decides the seed, screen and clock every
// later step reads. A recorded session, replayed: its seed, screen, frame
// lengths and clock. A recording: a seed of its own if none is given, and the
// clock from now on moved by the frames. Either way the clock is the
// session's. Returns the replayed session, or null.
const record::Session* StartSession(Options& options, const std::optional<PlayScript>& script,
                                    std::optional<record::Session>& recording) {
  record::SetFrameStep(std::nullopt);
  const record::Session* replayed = script && script->session() ? &*script->session() : nullptr;
  if (replayed) {
    options.seed = replayed->seed;
    options.width = replayed->width;
    options.height = replayed->height;
    record::SetFrameStep(replayed->firstStep);
    LocalClock::Shared().Set(replayed->clock);
  }
  if (!options.record.empty()) {
    // A replay recorded again keeps its session's seed and clock.
    if (!options.seed) options.seed = std::random_device{}() & 0x7fffffff;
    const DateTime now = LocalClock::Shared().Now();
    recording = record::Session{*options.seed, Screen::State().width, Screen::State().height, options.step,
                                now - TimeSpan::FromTicks(now.Ticks() % TimeSpan::TicksPerSecond)};
    LocalClock::Shared().Set(recording->clock);
  }
  return replayed;
}

// Its own step because the seed, the screen and the assets are set before any
// service or scene reads them; false when the build list stops the run.
bool ApplyRunSettings(const Options& options) {
  if (options.seed) SetGlobalSeed(*options.seed);
  // Headless, the screen has the asked size so the UI lays out as in a window of it.
  if (options.headless) {
    Screen::State().width = options.width;
    Screen::State().height = options.height;
  }
  SetAssetsRoot(options.assets);
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::path(options.assets) / "build_settings.json", error))
    os::LoadBuildSettings((std::filesystem::path(options.assets) / "build_settings.json").string());
  return CheckBuildList(options.assets);
}

// Its own step because the platform's per-frame work is installed as engine
// systems, once the services it serves exist.
void InstallPlatformSystems(Engine& engine, bool replaying) {
  input::Input::Bind(engine);
  xr::InstallSystems(engine);
  viewer::InstallSystems(engine);
  xr::InitializeOnStartup();
  if (replaying) viewer::Viewer::Shared().scanTimeout = 0;
}

// Its own step because these lines are what a run's log opens with: how the
// run was set up, before any scene speaks.
void ReportRunStart(Engine& engine, const Options& options, const std::filesystem::path& dataDir,
                    const record::Session* replayed, record::Recorder* recorder,
                    const std::optional<record::Session>& recording, const ads::NetworkSettings& adSettings) {
  Log::Info("Solvane {}: assets '{}', data '{}', step {:.4f} s{}{}", options.headless ? "headless" : "window",
            options.assets, dataDir.string(), options.step,
            options.seed ? fmt::format(", seed {}", *options.seed) : "",
            options.frames >= 0 ? fmt::format(", at most {} frames", options.frames) : "");
  if (replayed)
    Log::Info("Replaying a recorded session: seed {}, screen {}x{}, clock from {}", replayed->seed,
              replayed->width, replayed->height, SortableDateTimeText(replayed->clock));
  if (recorder) {
    recorder->Begin(engine, *recording, adSettings);
    Log::Info("Recording the session to {} (seed {})", recorder->file(), recording->seed);
  }
}

// Its own step because a run without its first scene shows nothing and would
// never end: false after one error line.
bool LoadFirstScene(const std::string& asked, SceneManager& scenes) {
  std::string first = asked.empty() ? scenes.buildList().NameAt(0) : asked;
  if (first.empty()) {
    Log::Error("No first scene: the build list is empty and --scene is not given");
    return false;
  }
  if (scenes.buildList().IndexOf(first) < 0) {
    Log::Error("No scene '{}' in the build list ({})", first, fmt::join(scenes.buildList().names(), ", "));
    return false;
  }
  return scenes.LoadSceneNow(first);  // the reason has been reported
}

// What the frame loop and the end of the run share; the run's systems hold it
// by reference, so it lives as long as the engine runs.
struct RunFrames {
  RunFrames(Engine& e, PlayScript* s, record::Recorder* r) : engine(e), script(s), recorder(r) {}
  Engine& engine;
  PlayScript* script;
  record::Recorder* recorder;
  std::string openScenes;
  script::Status scriptStatus = script::Status::Pending;
  long long frames = 0;
  bool windowClosed = false;
  double gameTime = 0;  // noted before the engine shuts down
};

// Its own step because these systems are the run's own, added after the first
// scene so that they run after the scene's.
void AddRunSystems(RunFrames& run, Presenter* presenter) {
  Engine& engine = run.engine;
  // Noted every frame: a quitting frame unloads everything before the loop sees it.
  run.openScenes = OpenScenesText(engine);
  engine.AddSystem(Stage::Render, "run summary", [&run] { run.openScenes = OpenScenesText(run.engine); });
  if (presenter)
    engine.AddSystem(Stage::Render, "presenter", [presenter, &engine] { presenter->Present(engine); });
  if (run.script) {
    Log::Info("Running script {} ({} commands)", run.script->file(), run.script->commandCount());
    // Script commands act as the frame's input.
    engine.AddSystem(Stage::Input, "play script", [&run] {
      if (run.scriptStatus == script::Status::Pending) run.scriptStatus = run.script->Tick(run.engine);
    });
  }
  // Right after the script: where a replay's commands run.
  if (run.recorder) {
    record::Recorder* recorder = run.recorder;
    engine.AddSystem(Stage::Input, "recorder", [recorder] { recorder->Tick(); });
    engine.AddSystem(Stage::Render, "recorder: head", [recorder] { recorder->NoteHead(); });
  }
}

// One frame of the run: false once the game quits, the window closes,
// --frames runs out or the script is over (then no frame was stepped).
// `last` is when the previous frame began, for frames that follow the clock.
bool StepFrame(RunFrames& run, const Options& options, Presenter* presenter, bool sessionClock,
               std::chrono::steady_clock::time_point& last) {
  if (run.engine.quitRequested()) return false;
  if (options.frames >= 0 && run.frames >= options.frames) return false;
  // In a window frames follow the clock (vsync paces them) unless a fixed step
  // was asked for; headless they run back to back with the fixed step.
  const bool realTime = presenter && !options.headless && !options.stepGiven;
  if (presenter && !presenter->PumpEvents()) {
    run.windowClosed = true;
    run.engine.Quit();
  }
  float step = g_scriptStep.value_or(options.step);
  if (realTime && !g_scriptStep) {
    auto now = std::chrono::steady_clock::now();
    step = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.25f);
    last = now;
  }
  // A replayed session's frames last what the recorded ones did.
  if (const auto recorded = record::FrameStep()) step = *recorded;
  if (run.recorder) run.recorder->EndFrameInput(step);
  if (sessionClock) LocalClock::Shared().Advance(record::ClockStep(step));
  run.engine.Step(step);
  ++run.frames;
  return !(run.script && run.scriptStatus != script::Status::Pending);
}

// Its own step because what the run leaves behind (the recording, the
// screenshot, the saved progress) is written and reported before the script's
// verdict. Returns the exit code without the script: 2 when any of it could not
// be written.
int FinishRun(RunFrames& run, const Options& options, Presenter* presenter, Prefs& prefs) {
  bool recordingFailed = false;
  if (run.recorder) {
    recordingFailed = !run.recorder->Finish();
    if (!recordingFailed) Log::Info("Recorded {} frames to {}", run.recorder->frames(), run.recorder->file());
  }
  bool screenshotFailed = false;
  if (!options.screenshot.empty()) {
    if (presenter && presenter->Screenshot(options.screenshot)) {
      Log::Info("Screenshot written to {}", options.screenshot);
    } else {
      // The presenter has said why it could not be written.
      if (!presenter) Log::Error("No screenshot: there is no window to draw in");
      screenshotFailed = true;
    }
  }
  run.gameTime = run.engine.time().time;
  Log::Info("Ran {} frames ({:.2f} s of game time); open scenes at the end: {}{}", run.frames, run.gameTime,
            run.openScenes, run.engine.quitRequested() ? "; quit" : "");
  run.engine.Shutdown();

  // The run's progress that never reached the disk is a failure of the run, whatever the script says.
  const bool saveFailed = !prefs.Save();
  if (saveFailed) Log::Error("The progress of this run could not be saved to '{}'", prefs.File().string());
  return screenshotFailed || recordingFailed || saveFailed ? 2 : 0;
}

// Its own step because a script's verdict is the run's exit code: 1 when it
// failed or the run ended before it was done, else `done`.
int ScriptVerdict(const RunFrames& run, const Options& options, int done) {
  const PlayScript* script = run.script;
  if (!script) return done;
  if (run.scriptStatus == script::Status::Failed) {
    Log::Error("{}", script->failure());
    return 1;
  }
  // Passed only when every command is done (quit is the last one when it is there);
  // the run's own end (--frames, a closed window, the game quitting) is not the script's.
  if (run.scriptStatus == script::Status::Done) {
    Log::Info("script {}: passed, {} of {} commands in {} frames ({:.2f} s)", script->file(),
              script->finishedCommands(), script->commandCount(), run.frames, run.gameTime);
    return done;
  }
  const script::Line* at = script->current();
  const std::string why = options.frames >= 0 && run.frames >= options.frames
                              ? fmt::format("--frames {} ran out", options.frames)
                              : std::string(run.windowClosed ? "the window was closed" : "the game quit");
  Log::Error("script {}:{}: {}\n  found: the run ended after {} frames ({}) before this command was done",
             script->file(), at ? at->number : 0, at ? at->text : "", run.frames, why);
  return 1;
}

}  // namespace

// The objects a run owns, in the order they are made: each is let go in the
// reverse order when the run ends, whichever step stops it.
struct Runner::Session {
  std::filesystem::path dataDir;
  std::shared_ptr<FileLogSink> logFile;
  std::optional<RunLogSinkGuard> sinkGuard;
  std::optional<PlayScript> script;
  std::optional<record::Session> recording;
  const record::Session* replayed = nullptr;
  bool sessionClock = false;
  std::optional<async::Dispatcher::ScopedDefaultMode> sessionDispatch;
  std::unique_ptr<record::Recorder> recorder;
  // Before the engine, so the engine's last commit at shutdown still has its store.
  std::optional<Prefs> prefs;
  std::optional<Engine> engine;
  std::optional<SceneManager> scenes;
  std::optional<ads::Network> adNetwork;
  std::optional<consent::Service> consentService;
  std::optional<analytics::Service> analyticsService;
  std::optional<RunFrames> run;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool finished = false;
};

Runner::Runner(Options options) : options_(std::move(options)) {}
Runner::~Runner() = default;

int Runner::Run() {
  if (!Start()) return exitCode_;
  while (Frame()) {
  }
  return Finish();
}

bool Runner::Start() {
  exitCode_ = 2;
  if (!CheckPaths(options_)) return false;
  session_ = std::make_unique<Session>();
  Session& s = *session_;
  s.logFile = OpenDataFolder(options_, s.dataDir);
  if (!s.logFile) return false;
  Log::AddSink(s.logFile);
  s.sinkGuard.emplace(RunLogSinkGuard{s.logFile});

  if (!LoadRunScript(options_.script, s.script)) return false;
  s.replayed = StartSession(options_, s.script, s.recording);
  s.sessionClock = s.replayed || s.recording.has_value();
  // The services answer in the frames the recording saw: never alongside the frame (SOLVANE_DISPATCH).
  if (s.sessionClock) s.sessionDispatch.emplace(async::Dispatcher::Mode::Deterministic);
  if (!ApplyRunSettings(options_)) return false;
  if (s.recording) {
    s.recorder = std::make_unique<record::Recorder>(options_.record);
    if (!s.recorder->ok()) return false;
  }

  s.prefs.emplace(s.dataDir / "prefs.json");
  Engine& engine = s.engine.emplace();
  engine.SetPrefs(&*s.prefs);
  engine.mutableTime().maximumDeltaTime = std::max(engine.time().maximumDeltaTime, options_.step);
  SceneManager& scenes = s.scenes.emplace(engine, options_.assets);
  // The platform services live as long as the engine; their per-frame work
  // runs as engine systems.
  // Headless, a shown ad closes itself when its time is up; in a window the player closes it.
  std::string adsError;
  // A replayed window session waits for the player as the window did.
  const auto adSettings =
      ads::NetworkSettings::ForRun(options_.ads, options_.headless && !s.replayed, options_.seed, &adsError);
  if (!adSettings) {
    Log::Error("{}", adsError);
    return false;
  }
  s.adNetwork.emplace(engine, *adSettings);
  s.consentService.emplace(engine, consent::Settings{}, consent::DefaultStateFile());
  s.analyticsService.emplace(analytics::Options{analytics::DefaultEventsFile(), {}, {}});
  InstallPlatformSystems(engine, s.replayed != nullptr);
  ReportRunStart(engine, options_, s.dataDir, s.replayed, s.recorder.get(), s.recording, *adSettings);

  // The script's log begins before the first scene loads, so that its guard sees that load too.
  g_scriptStep.reset();
  if (s.script) s.script->Begin();
  if (!LoadFirstScene(options_.scene, scenes)) return false;

  RunFrames& run = s.run.emplace(engine, s.script ? &*s.script : nullptr, s.recorder.get());
  AddRunSystems(run, presenter_);
  s.last = std::chrono::steady_clock::now();
  exitCode_ = 0;
  return true;
}

Engine* Runner::engine() { return session_ && session_->engine ? &*session_->engine : nullptr; }

bool Runner::Frame() {
  if (!session_ || !session_->run || session_->finished) return false;
  Session& s = *session_;
  return StepFrame(*s.run, options_, presenter_, s.sessionClock, s.last);
}

int Runner::Finish() {
  if (!session_ || !session_->run) return exitCode_;
  Session& s = *session_;
  if (!s.finished) {
    s.finished = true;
    const int done = FinishRun(*s.run, options_, presenter_, *s.prefs);
    exitCode_ = ScriptVerdict(*s.run, options_, done);
  }
  return exitCode_;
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
