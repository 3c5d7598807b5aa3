// Frames of each walkable place of the shop, as shipped, at 1280x720, flat and
// stereo, at "Medium" (the level in force until a player chooses) and "High", each against a window that only clears and swaps (the same hidden
// window as the environment benchmark). Needs an X display (or Xvfb).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/compare.h"
#include "bench/presenter.h"
#include "frontend/render/gl_presenter.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

#ifndef SOLVANE_SOURCE_DIR
#define SOLVANE_SOURCE_DIR "."
#endif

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

  bool Open(const char* name) {
    presenter = bench::SharedPresenter(&skip);
    if (!presenter) return false;
    if (scenes) scenes.reset();
    if (engine) engine->Shutdown();
    engine = std::make_unique<Engine>();
    // The repository's assets, wherever the program is started from.
    scenes = std::make_unique<SceneManager>(*engine, std::string(SOLVANE_SOURCE_DIR) + "/assets");
    scenes->SetBuildList(BuildList::Load(std::string(SOLVANE_SOURCE_DIR) + "/assets"));
    if (!scenes->LoadSceneNow(name)) {
      skip = std::string("could not load ") + name;
      return false;
    }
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
  if (!view.Open(name)) {
    state.SkipWithError(("place render benchmark skipped: " + view.skip).c_str());
    Log::SetStderrEnabled(true);
    return;
  }
  view.Frame(stereo);  // warm-up: uploads and caches
  view.presenter->PresentEmpty();
  bench::Comparison cmp;
  for (auto _ : state) {
    cmp.Baseline([&] { view.presenter->PresentEmpty(); });
    cmp.Cost([&] { view.Frame(stereo); });
  }
  view.Close();
  QualitySettings::Reset();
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

}  // namespace
}  // namespace solvane
