// The page's program: the window's front end and run loop, a frame per
// animation frame of the browser (nothing here blocks), and what the page
// shows of the run in `window.solvane` (web/index.html).
//
// The page has put the assets at /assets, the play scripts at /play and the
// saves (IndexedDB) at /data before main runs; it passes the run's options as
// arguments.

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "frontend/options.h"
#include "frontend/runner.h"
#include "platform/audio/audio_stream.h"
#include "platform/core/log.h"
#include "platform/os/url_opener.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace {

using namespace solvane;

std::unique_ptr<Presenter> g_presenter;
std::unique_ptr<Runner> g_runner;
long long g_frames = 0;

// Every log line also reaches the page (the script's log, the console).
class PageLogSink : public LogSink {
 public:
  void Write(const LogLine& line) override {
    const std::string text = std::string("[") + std::string(LogLevelName(line.level)) + "] " + line.text;
    EM_ASM(
        {
          if (window.solvaneLogLine) window.solvaneLogLine(UTF8ToString($0), $1);
        },
        text.c_str(), line.level == LogLevel::Error ? 1 : 0);
  }
};

// An accepted address opens in a new tab that has no way back to the game.
bool OpenInNewTab(std::string_view address) {
  const std::string text(address);
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, text.c_str());
  return true;
}

void Frame() {
  bool more = false;
  try {
    more = g_runner->Frame();
  } catch (const std::exception& e) {
    Log::Error("The game stopped on an unexpected fault: {}", e.what());
    EM_ASM({ window.solvaneFatal(UTF8ToString($0)); }, e.what());
    emscripten_cancel_main_loop();
    return;
  }
  ++g_frames;
  // No threads on the page: the sound decoder's fills (a slice of the file
  // each) run here, once a frame, as its worker would run them.
  AudioStream::WaitDecoderIdle();
  const Engine* engine = g_runner->engine();
  const Scene* scene = engine ? engine->activeScene() : nullptr;
  EM_ASM({ window.solvaneFrame($0, UTF8ToString($1)); }, double(g_frames),
         scene ? scene->name().c_str() : "");
  if (!more) {
    emscripten_cancel_main_loop();
    const int code = g_runner->Finish();
    EM_ASM({ window.solvaneFinished($0); }, code);
  }
}

int Main(int argc, char** argv) {
  // The page's sink writes to the console itself; stderr would repeat every line as a warning.
  Log::SetStderrEnabled(false);
  Log::AddSink(std::make_shared<PageLogSink>());
  std::string error;
  auto options = ParseOptions(argc, argv, error);
  if (!options) {
    Log::Error("{}", error);
    return 2;
  }
  // ?vr=0|1: the player's view setting before the game starts, as it would be saved.
  if (const char* vr = std::getenv("SOLVANE_VR_MODE"); vr && *vr) {
    Prefs prefs(std::filesystem::path(options->dataDir) / "prefs.json");
    prefs.SetInt("VRMode", std::string(vr) == "1" ? 1 : 0);
    prefs.Save();
  }
  os::SetUrlLauncher(&OpenInNewTab);
  PresenterFactory factory = GetPresenterFactory();
  g_presenter = factory ? factory(*options) : nullptr;
  if (!g_presenter) return 2;
  g_runner = std::make_unique<Runner>(*options);
  g_runner->SetPresenter(g_presenter.get());
  if (!g_runner->Start()) return g_runner->exitCode();
  // 0: the browser's animation frames pace the loop.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 2;
  try {
    code = Main(argc, argv);
  } catch (const std::exception& e) {
    Log::Error("The game stopped on an unexpected fault: {}", e.what());
  }
  if (!g_runner || code != 0) EM_ASM({ window.solvaneFinished($0); }, code);
  return code;
}
