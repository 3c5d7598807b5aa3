// Frames of each walkable place of the shop, as shipped, at 1280x720, flat and
// stereo, at "Medium" (the level in force until a player chooses) and "High",
// each against a window that only clears and swaps (the same hidden window as
// the environment benchmark). Needs an X display (or Xvfb).
//
// The scene and every file it names (height maps, textures) come from the one
// assets folder the game's lookups use (AssetsRoot(): $SOLVANE_ASSETS, else
// the folder beside the program or of its source tree), so the benchmark draws
// the same place wherever it is started from. A run that logs an error line or
// draws less than the place has (bench/scene_check.h) fails instead of
// reporting the rate of a frame that lost its scene.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/compare.h"
#include "bench/presenter.h"
#include "bench/scene_check.h"
#include "frontend/render/gl_presenter.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace {

constexpr const char* kPlaceNames[] = {"AutumnDemo1",  "AutumnDemo2",     "AutumnDemo3",
                                       "AutumnDemo4",  "AutumnDemo5",     "MedievalEnv1",
                                       "MedievalEnv4", "TropicalNature1", "QnQ"};

// One place at a time, in its own engine, shown as the game shows it.
struct PlaceView {
  GlPresenter* presenter = nullptr;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<SceneManager> scenes;
  std::string skip;
  bench::SceneFloor floor;

  bool Open(const char* name) {
    presenter = bench::SharedPresenter(&skip);
    if (!presenter) return false;
    if (scenes) scenes.reset();
    if (engine) engine->Shutdown();
    engine = std::make_unique<Engine>();
    scenes = std::make_unique<SceneManager>(*engine, AssetsRoot());
    if (!scenes->LoadSceneNow(name)) {
      skip = std::string("could not load ") + name + " from '" + AssetsRoot() + "'";
      return false;
    }
    floor = bench::FloorOf(*engine);
    // Four seconds at 60 frames a second: the adaptive view has opened out.
    for (int i = 0; i < 240; ++i) engine->Step(1.0f / 60);
    return true;
  }
  // Before the program's statics go: an engine left to them would outlive the registry its nodes are in.
  void Close() {
    scenes.reset();
    if (engine) engine->Shutdown();
    engine.reset();
  }
  // A frame with the head held still: only what moves by itself in the place moves.
  void StillFrame(bool stereo) {
    presenter->SetStereo(stereo);
    engine->Step(1.0f / 60);
    presenter->Present(*engine);
  }
  void Frame(bool stereo) {
    presenter->SetStereo(stereo);
    // A slow look around so that nothing is cached by the view staying put.
    if (Camera* camera = Camera::main()) camera->transform().Rotate({0, 0.5f, 0}, Space::World);
    engine->Step(1.0f / 60);
    presenter->Present(*engine);
  }
};

PlaceView& Places() {
  static PlaceView view;
  return view;
}

void BM_PlaceFrame(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const char* name = kPlaceNames[state.range(0)];
  const bool stereo = state.range(1) != 0;
  const int level = int(state.range(2));
  QualitySettings::SetQualityLevel(level);
  const std::string levelName = QualitySettings::current().name;
  state.SetLabel(std::string(name) + (stereo ? " stereo " : " flat ") + levelName);
  PlaceView& view = Places();
  // The place's stderr lines are quiet; its error lines are still watched.
  bench::ErrorWatch errors;
  if (!view.Open(name)) {
    state.SkipWithError(
        ("place render benchmark failed: " + bench::JoinProblems(view.skip, errors.Problem())).c_str());
    view.Close();
    Log::SetStderrEnabled(true);
    return;
  }
  view.Frame(stereo);  // warm-up: uploads and caches
  view.presenter->PresentEmpty();
  bench::Comparison cmp;
  std::string undrawn;
  RenderStats drawn;
  for (auto _ : state) {
    cmp.Baseline([&] { view.presenter->PresentEmpty(); });
    cmp.Cost([&] { view.Frame(stereo); });
    drawn = view.presenter->stats();
    if (undrawn.empty()) undrawn = bench::CheckDrawn(*view.engine, view.floor, drawn, 1);
  }
  view.Close();
  QualitySettings::Reset();
  state.counters["draw_calls"] = double(drawn.drawCalls);
  state.counters["triangles"] = double(drawn.triangles);
  if (const std::string problem = bench::JoinProblems(errors.Problem(), undrawn); !problem.empty()) {
    Log::SetStderrEnabled(true);
    state.SkipWithError(fmt::format("{} {} did not draw its scene: {}", name, levelName, problem).c_str());
    return;
  }
  state.counters["ratio"] = cmp.ratio();
  state.counters["fps"] = 1e9 / cmp.costNsPerUnit();
  state.counters["clear_fps"] = 1e9 / cmp.baselineNsPerUnit();
  Log::SetStderrEnabled(true);
  Log::Info("place frame {} {} {}: {:.1f} fps ({:.1f} times a clear-and-swap frame)", name,
            stereo ? "stereo" : "flat", levelName, 1e9 / cmp.costNsPerUnit(), cmp.ratio());
}
BENCHMARK(BM_PlaceFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}, {2, 3}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The draw calls of a stereo frame of each place at "Medium", looking round in eighths of a
// turn (the busiest frame, the sun's shadow map included when it is drawn again), against
// the 120 a phone's driver takes in a few milliseconds. Counted, not timed: each iteration
// is one look round.
void BM_PlaceStereoDrawCalls(benchmark::State& state) {
  constexpr int kGoalCalls = 120;
  Log::SetStderrEnabled(false);
  const char* name = kPlaceNames[state.range(0)];
  QualitySettings::SetQualityLevel(2);
  state.SetLabel(std::string(name) + " stereo " + QualitySettings::current().name);
  PlaceView& view = Places();
  bench::ErrorWatch errors;
  if (!view.Open(name)) {
    state.SkipWithError(
        ("place draw call benchmark failed: " + bench::JoinProblems(view.skip, errors.Problem())).c_str());
    view.Close();
    QualitySettings::Reset();
    Log::SetStderrEnabled(true);
    return;
  }
  view.StillFrame(true);  // warm-up: uploads and caches
  int most = 0;
  std::string undrawn;
  for (auto _ : state) {
    for (int turn = 0; turn < 8; ++turn) {
      if (Camera* camera = Camera::main()) camera->transform().Rotate({0, 45, 0}, Space::World);
      view.StillFrame(true);
      most = std::max(most, view.presenter->stats().drawCalls);
      if (undrawn.empty()) undrawn = bench::CheckDrawn(*view.engine, view.floor, view.presenter->stats(), 1);
    }
  }
  view.Close();
  QualitySettings::Reset();
  Log::SetStderrEnabled(true);
  if (const std::string problem = bench::JoinProblems(errors.Problem(), undrawn); !problem.empty()) {
    state.SkipWithError(fmt::format("{} did not draw its scene: {}", name, problem).c_str());
    return;
  }
  state.counters["draw_calls"] = most;
  state.counters["ratio"] = double(most) / kGoalCalls;
  state.counters["goal"] = 1;
}
BENCHMARK(BM_PlaceStereoDrawCalls)->DenseRange(0, 8, 1)->Iterations(2)->Unit(benchmark::kMillisecond);

// A still head in each place, stereo at "Medium": the shadow maps drawn a frame (the
// place's clouds, boat, balloon and slowly turning sun go on), and the frame against the
// same frame with the sun's shadows off. Once the map holds, what shadows still cost is
// sampling them; a map drawn anew every frame made it 1.2 to 1.3 times the frame without.
void BM_PlaceStillShadows(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const char* name = kPlaceNames[state.range(0)];
  QualitySettings::SetQualityLevel(2);
  state.SetLabel(std::string(name) + " stereo still " + QualitySettings::current().name);
  PlaceView& view = Places();
  bench::ErrorWatch errors;
  Light* sun = nullptr;
  if (view.Open(name))
    for (const auto& scene : view.engine->scenes())
      if (SceneNode* node = scene->FindByPath("Directional Light")) sun = node->GetComponent<Light>();
  if (!sun || sun->shadows == LightShadows::None) {
    state.SkipWithError(
        ("place shadow benchmark failed: " +
         bench::JoinProblems(view.skip.empty() ? "no shadowed sun" : view.skip, errors.Problem()))
            .c_str());
    view.Close();
    QualitySettings::Reset();
    Log::SetStderrEnabled(true);
    return;
  }
  const LightShadows shadows = sun->shadows;
  for (int i = 0; i < 10; ++i) view.StillFrame(true);  // warm-up: uploads, caches, the first map
  bench::Comparison cmp;
  int maps = 0, frames = 0;
  for (auto _ : state) {
    sun->shadows = LightShadows::None;
    cmp.Baseline([&] { view.StillFrame(true); });
    sun->shadows = shadows;
    cmp.Cost([&] { view.StillFrame(true); });
    maps += view.presenter->stats().shadowRenders;
    ++frames;
  }
  const std::string problem = errors.Problem();
  view.Close();
  QualitySettings::Reset();
  Log::SetStderrEnabled(true);
  if (!problem.empty()) {
    state.SkipWithError(fmt::format("{} did not draw its scene: {}", name, problem).c_str());
    return;
  }
  state.counters["shadow_renders_per_frame"] = double(maps) / std::max(frames, 1);
  cmp.Report(state, 1.2, "shadowed_frame", "unshadowed_frame");
  Log::Info(
      "still stereo frame {}: {:.2f} shadow maps a frame, {:.1f} ms ({:.2f} times the frame without shadows)",
      name, double(maps) / std::max(frames, 1), cmp.costNsPerUnit() / 1e6, cmp.ratio());
}
BENCHMARK(BM_PlaceStillShadows)
    ->DenseRange(0, 8, 1)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace solvane
