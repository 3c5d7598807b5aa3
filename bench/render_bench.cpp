// Frames per second of a typical environment (terrain, 5,000 trees, grass,
// soft sun shadows, fog) at 1280x720, flat and stereo, against a window that
// only clears and swaps. Needs an X display (DISPLAY, or Xvfb to start one).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "demo/render_demo_scene.h"
#include "frontend/render/gl_presenter.h"
#include "frontend/window/virtual_display.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

struct RenderWorld {
  std::unique_ptr<GlPresenter> presenter;
  std::unique_ptr<Engine> engine;
  DemoScene scene;
  std::string skip;
};

RenderWorld& World() {
  static RenderWorld w = [] {
    RenderWorld r;
    if (!EnsureDisplay(&r.skip)) return r;
    PresenterOptions o;
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.resizable = false;
    o.showFrameTime = false;
    o.audio = false;
    r.presenter = std::make_unique<GlPresenter>(o);
    if (!r.presenter->ok()) {
      r.skip = "no OpenGL 3.3 context";
      return r;
    }
    QualitySettings::SetQualityLevel(2);  // "Medium": full resolution, shadows, no multisampling
    r.engine = std::make_unique<Engine>();
    Scene& scene = r.engine->CreateScene("Environment", 0);
    DemoSceneOptions d;
    d.trees = 5000;
    d.terrainSize = 400;
    d.shadows = LightShadows::Soft;
    r.scene = BuildDemoScene(*r.engine, scene, d);
    r.engine->Step(1.0f / 60);
    return r;
  }();
  return w;
}

double g_clearFps = 0;

template <class F>
void RunFrames(benchmark::State& state, const char* name, F&& frame, bool baseline) {
  RenderWorld& w = World();
  if (!w.presenter || !w.presenter->ok()) {
    state.SkipWithError(("render benchmark skipped: " + w.skip).c_str());
    return;
  }
  frame();  // warm-up: uploads and caches
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double fps = double(state.iterations()) / seconds;
  state.counters["fps"] = fps;
  if (!baseline) {
    const RenderStats& st = w.presenter->stats();
    state.counters["draws"] = double(st.drawCalls);
    state.counters["triangles"] = double(st.triangles);
    state.counters["trees"] = double(st.treeInstances);
    state.counters["grass"] = double(st.grassInstances);
  }
  if (baseline)
    g_clearFps = fps;
  else if (g_clearFps > 0)
    state.counters["vs_clear"] = fps / g_clearFps;
  Log::Info("render bench {}: {:.1f} fps{}", name, fps,
            baseline || g_clearFps <= 0 ? std::string()
                                        : fmt::format(" ({:.3f} of clear-and-swap)", fps / g_clearFps));
}

void EnvironmentFrame(bool stereo) {
  RenderWorld& w = World();
  w.presenter->SetStereo(stereo);
  // A slow look around so that nothing is cached by the view staying put.
  w.scene.camera->transform().Rotate({0, 0.5f, 0}, Space::World);
  w.engine->Step(1.0f / 60);
  w.presenter->Present(*w.engine);
}

void BM_ClearAndSwap(benchmark::State& state) {
  RunFrames(
      state, "clear and swap", [] { World().presenter->PresentEmpty(); }, true);
}
void BM_EnvironmentFlat(benchmark::State& state) {
  RunFrames(
      state, "environment flat", [] { EnvironmentFrame(false); }, false);
}
void BM_EnvironmentStereo(benchmark::State& state) {
  RunFrames(
      state, "environment stereo", [] { EnvironmentFrame(true); }, false);
}

BENCHMARK(BM_ClearAndSwap)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvironmentFlat)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvironmentStereo)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace solvane
