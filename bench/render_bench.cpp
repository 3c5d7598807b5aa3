// Frames per second of a typical environment (terrain, 5,000 trees, grass,
// soft sun shadows, fog) at 1280x720, flat and stereo, each against a window
// that only clears and swaps. Needs an X display (DISPLAY, or Xvfb to start one).

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/compare.h"
#include "bench/presenter.h"
#include "demo/render_demo_scene.h"
#include "frontend/render/gl_presenter.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

struct RenderWorld {
  GlPresenter* presenter = nullptr;
  std::unique_ptr<Engine> engine;
  DemoScene scene;
  std::string skip;
};

RenderWorld& World() {
  static RenderWorld w = [] {
    RenderWorld r;
    r.presenter = bench::SharedPresenter(&r.skip);
    if (!r.presenter) return r;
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

void EnvironmentFrame(bool stereo) {
  RenderWorld& w = World();
  w.presenter->SetStereo(stereo);
  // A slow look around so that nothing is cached by the view staying put.
  w.scene.camera->transform().Rotate({0, 0.5f, 0}, Space::World);
  w.engine->Step(1.0f / 60);
  w.presenter->Present(*w.engine);
}

void ClearAndSwapFrame() { World().presenter->PresentEmpty(); }

// The environment's frames and the clear-and-swap baseline alternate, frame by
// frame, so both see the same machine state. No bound is set for a frame: the
// ratio is the environment's cost in units of an empty frame.
void CompareWithClearAndSwap(benchmark::State& state, bool stereo, const char* name) {
  RenderWorld& w = World();
  if (!w.presenter) {
    state.SkipWithError(("render benchmark skipped: " + w.skip).c_str());
    return;
  }
  EnvironmentFrame(stereo);  // warm-up: uploads and caches
  ClearAndSwapFrame();
  bench::Comparison cmp;
  for (auto _ : state) {
    cmp.Baseline(ClearAndSwapFrame);
    cmp.Cost([&] { EnvironmentFrame(stereo); });
  }
  state.counters["ratio"] = cmp.ratio();
  state.counters["fps"] = 1e9 / cmp.costNsPerUnit();
  state.counters["clear_fps"] = 1e9 / cmp.baselineNsPerUnit();
  const RenderStats& st = w.presenter->stats();
  state.counters["draws"] = double(st.drawCalls);
  state.counters["triangles"] = double(st.triangles);
  state.counters["trees"] = double(st.treeInstances);
  state.counters["grass"] = double(st.grassInstances);
  Log::Info("render bench {}: {:.1f} fps ({:.1f} times a clear-and-swap frame)", name,
            1e9 / cmp.costNsPerUnit(), cmp.ratio());
}

void BM_EnvironmentFlat(benchmark::State& state) {
  CompareWithClearAndSwap(state, false, "environment flat");
}
void BM_EnvironmentStereo(benchmark::State& state) {
  CompareWithClearAndSwap(state, true, "environment stereo");
}

BENCHMARK(BM_EnvironmentFlat)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvironmentStereo)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace solvane
