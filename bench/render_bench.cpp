// Frames per second of the shipped scenes (the autumn forest and the start
// hub), flat and stereo, at 1280x720 and 720x1280, each interleaved frame by
// frame with frames that only clear and swap. Also the synthetic environment
// (terrain, 5,000 trees, grass, soft sun shadows, fog). Needs an X display
// (DISPLAY, or Xvfb to start one).
//
// Counters: `fps` (scene frames a second) and `vs_clear` (a scene frame's time
// over a clear-and-swap frame's time; lower is better).
//
// The shipped scenes come from the game's assets folder (AssetsRoot()), wherever
// the program starts; an error line while they load or draw, or a frame drawing
// less than the scene has (bench/scene_check.h), fails the benchmark.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/compare.h"
#include "bench/game_services.h"
#include "bench/presenter.h"
#include "bench/scene_check.h"
#include "demo/render_demo_scene.h"
#include "frontend/render/gl_presenter.h"
#include "frontend/window/window.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace {

struct RenderedScene {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<bench::GameServices> services;  // the hub's banner, consent and launch ask for them
  std::unique_ptr<SceneManager> scenes;
  Camera* camera = nullptr;
  std::string skip;
  bench::SceneFloor floor;
};

GlPresenter* RenderPresenter(std::string* why) {
  static std::string skip;
  static GlPresenter* p = bench::SharedPresenter(&skip);
  if (!p && why) *why = skip;
  return p;
}

// The synthetic environment at "Medium" (full resolution, shadows, no multisampling).
RenderedScene& Environment() {
  static RenderedScene w = [] {
    RenderedScene r;
    r.engine = std::make_unique<Engine>();
    Scene& scene = r.engine->CreateScene("Environment", 0);
    DemoSceneOptions d;
    d.trees = 5000;
    d.terrainSize = 400;
    d.shadows = LightShadows::Soft;
    r.camera = BuildDemoScene(*r.engine, scene, d).camera;
    r.engine->Step(1.0f / 60);
    r.floor = bench::FloorOf(*r.engine);
    return r;
  }();
  return w;
}

// A shipped scene loaded as the game loads it.
RenderedScene LoadShipped(const char* name) {
  RenderedScene r;
  bench::ErrorWatch errors;
  r.engine = std::make_unique<Engine>();
  r.services = std::make_unique<bench::GameServices>(*r.engine);
  r.scenes = std::make_unique<SceneManager>(*r.engine, AssetsRoot());
  if (!r.scenes->LoadSceneNow(name)) {
    r.skip = bench::JoinProblems(std::string("cannot load ") + name + " from '" + AssetsRoot() + "'",
                                 errors.Problem());
    return r;
  }
  r.engine->Step(1.0f / 60);
  r.engine->Step(1.0f / 60);
  r.camera = Camera::main();
  r.floor = bench::FloorOf(*r.engine);
  if (const std::string problem = errors.Problem(); !problem.empty())
    r.skip = std::string(name) + " did not load cleanly: " + problem;
  return r;
}

RenderedScene& Autumn() {
  static RenderedScene w = LoadShipped("AutumnDemo1");
  return w;
}
RenderedScene& Hub() {
  static RenderedScene w = LoadShipped("Start");
  return w;
}

struct RenderCase {
  RenderedScene& (*world)();
  bool stereo;
  int width, height;
  bool turn;  // a slow look around, so that nothing is cached by the view staying put
};

void RenderSceneFrame(GlPresenter& p, RenderedScene& w, const RenderCase& c) {
  if (c.turn && w.camera) w.camera->transform().Rotate({0, 0.5f, 0}, Space::World);
  w.engine->Step(1.0f / 60);
  p.Present(*w.engine);
}

void RenderScene(benchmark::State& state, RenderCase c) {
  std::string why;
  GlPresenter* p = RenderPresenter(&why);
  if (!p) {
    state.SkipWithError(("render benchmark skipped: " + why).c_str());
    return;
  }
  QualitySettings::SetQualityLevel(2);  // "Medium"
  RenderedScene& w = c.world();
  if (!w.skip.empty()) {
    state.SkipWithError(w.skip.c_str());
    return;
  }
  p->ResizeWindow(c.width, c.height);
  p->SetStereo(c.stereo);
  bench::ErrorWatch errors;
  for (int i = 0; i < 3; ++i) RenderSceneFrame(*p, w, c);  // warm-up: uploads and caches
  p->PresentEmpty();
  bench::Comparison cmp;
  std::string undrawn;
  for (auto _ : state) {
    cmp.Baseline([&] { p->PresentEmpty(); });
    cmp.Cost([&] { RenderSceneFrame(*p, w, c); });
    if (undrawn.empty()) undrawn = bench::CheckDrawn(*w.engine, w.floor, p->stats(), 1);
  }
  state.counters["fps"] = 1e9 / cmp.costNsPerUnit();
  state.counters["vs_clear"] = cmp.ratio();
  state.counters["clear_fps"] = 1e9 / cmp.baselineNsPerUnit();
  const RenderStats& st = p->stats();
  state.counters["draw_calls"] = double(st.drawCalls);
  state.counters["triangles"] = double(st.triangles);
  state.counters["trees"] = double(st.treeInstances);
  state.counters["grass"] = double(st.grassInstances);
  p->SetStereo(false);
  p->ResizeWindow(1280, 720);
  if (const std::string problem = bench::JoinProblems(errors.Problem(), undrawn); !problem.empty())
    state.SkipWithError(("the frame did not draw its scene: " + problem).c_str());
}

#define SOLVANE_RENDER_CASE(name, world, stereo, w, h, turn)                                     \
  void BM_##name(benchmark::State& s) { RenderScene(s, RenderCase{world, stereo, w, h, turn}); } \
  BENCHMARK(BM_##name)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime()

SOLVANE_RENDER_CASE(AutumnFlat, Autumn, false, 1280, 720, false);
SOLVANE_RENDER_CASE(AutumnStereo, Autumn, true, 1280, 720, false);
SOLVANE_RENDER_CASE(AutumnFlatPortrait, Autumn, false, 720, 1280, false);
SOLVANE_RENDER_CASE(AutumnStereoPortrait, Autumn, true, 720, 1280, false);
SOLVANE_RENDER_CASE(HubFlat, Hub, false, 1280, 720, false);
SOLVANE_RENDER_CASE(HubStereo, Hub, true, 1280, 720, false);
SOLVANE_RENDER_CASE(HubFlatPortrait, Hub, false, 720, 1280, false);
SOLVANE_RENDER_CASE(HubStereoPortrait, Hub, true, 720, 1280, false);
SOLVANE_RENDER_CASE(EnvironmentFlat, Environment, false, 1280, 720, true);
SOLVANE_RENDER_CASE(EnvironmentStereo, Environment, true, 1280, 720, true);

}  // namespace
}  // namespace solvane
