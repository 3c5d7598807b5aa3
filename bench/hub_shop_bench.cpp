// A frame of the start hub (scenes/Start.json loaded as the game loads it,
// VR mode off so the main view and its shop are shown flat) drawn through
// the game's renderer at 1280x720, with the shop holding 1,000 items against
// its own 12: the engine step and the present, wall time, frame by frame.
// Only one engine is current at a time, so the two hubs alternate in rounds.
//
// `ratio` is the 1,000-item frame over the 12-item one and `goal` what the
// frame may grow by: cards scrolled out of view must cost next to nothing.
// `present_cpu_*_us` is the main thread's processor time inside the present
// alone (walking the UI, laying out text, filling the batches), which on a
// phone is what stays on the CPU while the GPU draws; `step_cpu_*_us` the
// engine step's.
//
// The benchmark fails when a hub does not hold its items, its shop is not
// shown, an error line came, or a frame drew less than the scene has.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/compare.h"
#include "bench/game_services.h"
#include "bench/presenter.h"
#include "bench/scene_check.h"
#include "economy/shop_item.h"
#include "frontend/render/gl_presenter.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/node_lookup.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace hub_shop_bench {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerRound = 60, kRounds = 3;
constexpr int kShippedItems = 12, kManyItems = 1000;
constexpr double kGoal = 2;
constexpr const char* kShop = "Canvas/Menu/MainView/Shop";

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The hub with its shop grown to `items` entries: copies of its own cards, in turn.
struct ShopHub {
  explicit ShopHub(int items) {
    engine.SetPrefs(&prefs);
    prefs.SetInt("VRMode", 0);
    if (!scenes.LoadSceneNow("Start")) {
      problem = "Start could not be loaded from '" + AssetsRoot() + "'";
      return;
    }
    engine.Step(kFrame);
    SceneNode* shop = FindNodeByPath(engine, kShop);
    if (!shop) {
      problem = std::string("the hub has no ") + kShop;
      return;
    }
    std::vector<SceneNode*> own;
    for (auto& child : shop->children()) own.push_back(child.get());
    // The engine copies a few thousand nodes a frame; a frame between batches.
    for (int made = int(own.size()); made < items;) {
      for (int k = 0; k < 200 && made < items; ++k, ++made)
        engine.Instantiate(*own[size_t(made) % own.size()], shop);
      engine.Step(kFrame);
    }
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    const size_t shown = engine.FindObjectsOfType<ShopItem>().size();
    if (int(shown) != items)
      problem = "the shop holds " + std::to_string(shown) + " items, not " + std::to_string(items);
    if (!shop->activeInHierarchy()) problem = "the shop is not shown";
    floor = bench::FloorOf(engine);
    problem = bench::JoinProblems(problem, errors.Problem());
  }
  ~ShopHub() { engine.Shutdown(); }

  // One frame: `wallNs` the step and the present; the processor time of each.
  void Frame(GlPresenter& p, double& wallNs, double& stepCpuNs, double& presentCpuNs) {
    wallNs += bench::TimeNs([&] {
      const double start = ThreadCpuNs();
      engine.Step(kFrame);
      const double stepped = ThreadCpuNs();
      p.Present(engine);
      stepCpuNs += stepped - start;
      presentCpuNs += ThreadCpuNs() - stepped;
    });
  }

  bench::ErrorWatch errors;
  bench::DataFolder data{"solvane-hub-shop-bench"};
  Prefs prefs{data.path / "prefs.json"};
  Engine engine;
  bench::GameServices services{engine};
  SceneManager scenes{engine, AssetsRoot()};
  bench::SceneFloor floor;
  std::string problem;
};

void BM_HubShopFrame1000Over12Items(benchmark::State& state) {
  std::string why;
  GlPresenter* presenter = bench::SharedPresenter(&why);
  if (!presenter) {
    state.SkipWithError(("hub shop benchmark skipped: " + why).c_str());
    return;
  }
  Log::SetStderrEnabled(false);
  QualitySettings::SetQualityLevel(2);  // "Medium"
  presenter->ResizeWindow(1280, 720);
  presenter->SetStereo(false);
  bench::Comparison cmp;
  double cpuFew = 0, cpuMany = 0, stepFew = 0, stepMany = 0;
  int framesFew = 0, framesMany = 0;
  std::string problem;
  for (auto _ : state) {
    double ns = 0;
    for (int round = 0; round < kRounds && problem.empty(); ++round) {
      for (const int items : {kShippedItems, kManyItems}) {
        ShopHub hub(items);
        if (!hub.problem.empty()) {
          problem = hub.problem;
          break;
        }
        double wall = 0, step = 0, cpu = 0, warm = 0;
        for (int i = 0; i < 3; ++i) hub.Frame(*presenter, warm, warm, warm);  // uploads and glyphs
        for (int f = 0; f < kFramesPerRound; ++f) hub.Frame(*presenter, wall, step, cpu);
        problem = bench::JoinProblems(hub.errors.Problem(),
                                      bench::CheckDrawn(hub.engine, hub.floor, presenter->stats(), 1));
        if (!problem.empty()) break;
        ns += wall;
        if (items == kManyItems) {
          cmp.AddCost(wall, kFramesPerRound);
          cpuMany += cpu;
          stepMany += step;
          framesMany += kFramesPerRound;
        } else {
          cmp.AddBaseline(wall, kFramesPerRound);
          cpuFew += cpu;
          stepFew += step;
          framesFew += kFramesPerRound;
        }
      }
    }
    state.SetIterationTime(ns / 1e9);
  }
  Log::SetStderrEnabled(true);
  if (!problem.empty()) {
    state.SkipWithError(("the hub's frame did not draw its shop: " + problem).c_str());
    return;
  }
  cmp.Report(state, kGoal, "items1000_frame", "items12_frame");
  state.counters["present_cpu_items1000_us"] = framesMany ? cpuMany / framesMany / 1000 : 0;
  state.counters["present_cpu_items12_us"] = framesFew ? cpuFew / framesFew / 1000 : 0;
  state.counters["step_cpu_items1000_us"] = framesMany ? stepMany / framesMany / 1000 : 0;
  state.counters["step_cpu_items12_us"] = framesFew ? stepFew / framesFew / 1000 : 0;
}
BENCHMARK(BM_HubShopFrame1000Over12Items)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace hub_shop_bench
}  // namespace solvane
