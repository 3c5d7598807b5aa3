// Play to a place's first drawn frame, in the game's own path: the start hub is
// loaded and drawn in a fresh hidden window (so no shader form or upload of an
// earlier benchmark is reused; the hub's own are, as in the game), Play is
// pressed with an ad network that has no fill (StartSceneManager::PlayGame: the
// interstitial requested, the screen waiting, released on the failed load, its
// next control shown a second later), the next control is pressed on the frame
// it shows (StartSceneManager::LoadSceneAdditive, the control's binding: its
// loading bar, the place loaded beside the hub, the hub unloaded), and every
// frame is stepped on the clock and drawn through the game's renderer, as the
// window's loop does.
//
// The waits the launch's rules fix are the network's answer (its configured
// latency) and the second from the release to the next control; the rest is
// the game's. `first_frame_ms`: from Play to the end of the first frame that
// drew the place, less those waits (`play_ms` is the whole of it, `next_late_ms`
// how far the next control came after its waits). `worst_after_first_ms`: the
// longest frame after the first; `steady_ms`: from the first frame to the first
// one after which kSteadyRun frames in a row stay under twice the median.
// Each place is two comparisons from the same launches: /0 first_frame_ms over
// 300 ms, /1 worst_after_first_ms over 50 ms.
// Needs an X display (or Xvfb).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/game_services.h"
#include "bench/presenter.h"
#include "bench/scene_check.h"
#include "frontend/render/gl_presenter.h"
#include "hub/interstitial_loader.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace play_bench {

namespace fs = std::filesystem;

constexpr const char* kPlaceNames[] = {"AutumnDemo1",  "AutumnDemo2",     "AutumnDemo3",
                                       "AutumnDemo4",  "AutumnDemo5",     "MedievalEnv1",
                                       "MedievalEnv4", "TropicalNature1", "QnQ"};
constexpr double kGoalMs = 300;       // Play to the place's first frame, beyond the fixed waits
constexpr double kWorstGoalMs = 50;   // any frame after the first
constexpr double kReleaseToNextS = 1;  // the interstitial screen's second before its next control
constexpr int kSteadyRun = 30;     // frames in a row under twice the median: the rate is steady
constexpr int kFramesAfter = 180;  // drawn after the first, to find the median and the steady point
constexpr int kMaxLoadFrames = 3000;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Launch {
  double playMs = 0, firstFrameMs = 0, nextLateMs = 0, steadyMs = 0, worstAfterMs = 0;
  std::string problem;
};

// One launch in its own window, engine, store and data folder.
Launch PlayOnce(const char* place) {
  Launch out;
  const fs::path data = fs::temp_directory_path() / ("solvane-play-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  SetDataDirectory(data);
  {
    GlPresenter presenter(bench::HiddenPresenterOptions());
    bench::ErrorWatch errors;
    Prefs prefs(data / "prefs.json");
    {
      Engine engine;
      engine.SetPrefs(&prefs);
      bench::GameServices services(engine);
      SceneManager scenes(engine, AssetsRoot());
      engine.AddSystem(Stage::Render, "presenter", [&] { presenter.Present(engine); });
      double last = NowMs();
      auto frame = [&] {
        const double now = NowMs();
        engine.Step(float(std::clamp((now - last) / 1000.0, 0.0, 0.25)));
        last = now;
        return NowMs() - now;
      };
      StartSceneManager* hub = nullptr;
      if (!presenter.ok()) {
        out.problem = "no OpenGL 3.3 window";
      } else if (!scenes.LoadSceneNow("Start")) {
        out.problem = "the hub could not be loaded from '" + AssetsRoot() + "'";
      } else {
        for (int i = 0; i < 30; ++i) frame();  // the hub shown a while: its forms and uploads done
        const auto managers = engine.FindObjectsOfType<StartSceneManager>();
        hub = managers.empty() ? nullptr : managers.front();
        if (!hub) out.problem = "the hub has no StartSceneManager";
      }
      InterstitialLoader* screen = nullptr;
      if (hub) {
        const auto screens = engine.FindObjectsOfType<InterstitialLoader>(true);
        screen = screens.empty() ? nullptr : screens.front();
        if (!screen) out.problem = "the hub has no InterstitialLoader";
      }
      if (screen) {
        services.ads.Configure(ads::AdKind::Interstitial, [](ads::AdKindSettings& s) { s.fillRate = 0; });
        const double fixedWaitMs =
            1000 * (services.ads.settings()[ads::AdKind::Interstitial].latency + kReleaseToNextS);
        hub->currentItem = place;
        const double start = NowMs();
        last = start;
        hub->PlayGame();
        // The next control is pressed on the frame that shows it, as a waiting player would.
        auto nextShown = [&] {
          SceneNode* next = screen->NextButton.Get();
          return next && next->activeInHierarchy();
        };
        bool pressed = false;
        for (int i = 0; i < kMaxLoadFrames && !pressed; ++i) {
          frame();
          pressed = nextShown();
        }
        out.nextLateMs = NowMs() - start - fixedWaitMs;
        if (pressed) hub->LoadSceneAdditive();
        // The frame whose scene-loading stage finished the load drew the place in its render stage.
        bool drawn = false;
        for (int i = 0; pressed && i < kMaxLoadFrames && !drawn; ++i) {
          frame();
          drawn = scenes.GetSceneByName(place) && scenes.pendingLoads() == 0;
        }
        out.playMs = NowMs() - start;
        out.firstFrameMs = out.playMs - fixedWaitMs;
        const RenderStats firstFrame = presenter.stats();
        if (!pressed) out.problem = "the interstitial screen never showed its next control";
        if (pressed && !drawn) out.problem = std::string(place) + " was never drawn";
        // Checked out of the timing: that frame held the place, not the hub alone.
        if (drawn)
          if (const std::string p = bench::CheckDrawn(engine, bench::FloorOf(engine), firstFrame, 1);
              !p.empty())
            out.problem = "its first frame: " + p;
        std::vector<double> after;
        for (int i = 0; drawn && i < kFramesAfter; ++i) after.push_back(frame());
        if (!after.empty()) {
          std::vector<double> sorted = after;
          std::sort(sorted.begin(), sorted.end());
          const double median = sorted[sorted.size() / 2];
          out.worstAfterMs = sorted.back();
          // The first frame from which kSteadyRun frames stay under twice the median.
          double at = 0;
          size_t run = 0, from = 0;
          for (size_t i = 0; i < after.size() && run < kSteadyRun; ++i) {
            if (after[i] < 2 * median) {
              if (run++ == 0) from = i;
            } else {
              run = 0;
            }
          }
          for (size_t i = 0; i < from; ++i) at += after[i];
          out.steadyMs = run >= kSteadyRun ? at : std::accumulate(after.begin(), after.end(), 0.0);
          if (const std::string p = bench::CheckDrawn(engine, bench::FloorOf(engine), presenter.stats(), 1);
              !p.empty())
            out.problem = bench::JoinProblems(out.problem, "its last frame: " + p);
        }
      }
      engine.Shutdown();
    }
    out.problem = bench::JoinProblems(out.problem, errors.Problem());
  }
  SetDataDirectory({});
  std::error_code ec;
  fs::remove_all(data, ec);
  return out;
}

// The launches of one place, made once for both of its comparisons.
struct Launches {
  double play = 0, first = 0, nextLate = 0, steady = 0, worst = 0;
  int n = 0;
  std::string problem;
};

void BM_PlayToFirstFrame(benchmark::State& state) {
  const char* place = kPlaceNames[state.range(0)];
  const bool worstFrame = state.range(1) != 0;
  state.SetLabel(std::string(place) + (worstFrame ? " worst frame after the first" : " first frame"));
  std::string why;
  GlPresenter* shared = bench::SharedPresenter(&why);
  if (!shared) {
    state.SkipWithError(("play benchmark skipped: " + why).c_str());
    return;
  }
  static std::map<std::string, Launches> made;
  Launches& l = made[place];
  const bool fresh = l.n == 0 && l.problem.empty();
  // The launches draw in windows of their own; the shared window's context is current again after.
  SDL_Window* sharedWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext sharedContext = SDL_GL_GetCurrentContext();
  Log::SetStderrEnabled(false);
  QualitySettings::Reset();
  for (auto _ : state) {
    if (!fresh) {
      state.SetIterationTime(worstFrame ? l.worst / 1000 : l.first / std::max(l.n, 1) / 1000);
      continue;
    }
    const Launch one = PlayOnce(place);
    if (!one.problem.empty()) {
      l.problem = one.problem;
      break;
    }
    l.play += one.playMs;
    l.first += one.firstFrameMs;
    l.nextLate += one.nextLateMs;
    l.steady += one.steadyMs;
    l.worst = std::max(l.worst, one.worstAfterMs);
    ++l.n;
    state.SetIterationTime(worstFrame ? one.worstAfterMs / 1000 : one.firstFrameMs / 1000);
  }
  SDL_GL_MakeCurrent(sharedWindow, sharedContext);
  Log::SetStderrEnabled(true);
  if (!l.problem.empty() || l.n == 0) {
    state.SkipWithError(fmt::format("{}: {}", place, l.problem.empty() ? "no launch" : l.problem).c_str());
    return;
  }
  const double n = l.n;
  state.counters["play_ms"] = l.play / n;
  state.counters["first_frame_ms"] = l.first / n;
  state.counters["next_late_ms"] = l.nextLate / n;
  state.counters["steady_ms"] = l.steady / n;
  state.counters["worst_after_first_ms"] = l.worst;
  state.counters["ratio"] = worstFrame ? l.worst / kWorstGoalMs : l.first / n / kGoalMs;
  state.counters["goal"] = 1;
}
BENCHMARK(BM_PlayToFirstFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace play_bench
}  // namespace solvane
