#include <benchmark/benchmark.h>

#include <climits>

#include "bench/compare.h"
#include "bench/scene_check.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace {

// A scene of `count` nodes in rows of ten, each with a counter and a wired
// director pointing at the next row: building it exercises node creation,
// field tables and path references.
Json MakeScene(int count) {
  Json nodes = Json::array();
  for (int row = 0; row * 10 < count; ++row) {
    Json children = Json::array();
    for (int i = 0; i < 10 && row * 10 + i < count; ++i)
      children.push_back({{"name", "N" + std::to_string(i)},
                          {"position", {i, row, 0}},
                          {"components", {{{"type", "SceneDemoCounter"}, {"fields", {{"total", i}}}}}}});
    std::string next = "Row" + std::to_string((row + 1) * 10 < count ? row + 1 : 0) + "/N0";
    nodes.push_back({{"name", "Row" + std::to_string(row)},
                     {"components",
                      {{{"type", "SceneDemoDirector"},
                        {"fields",
                         {{"greeting", "row"},
                          {"onAnnounced",
                           {{{"target", {{"node", next}, {"component", "SceneDemoCounter"}}},
                             {"method", "Add"},
                             {"arg", 1}}}}}}}}},
                     {"children", children}});
  }
  return Json{{"nodes", nodes}};
}

// A whole load on the main thread: the node trees are built, placed in a new
// scene and shown (wake and enable hooks), and the next frame runs their start
// hooks. The scene is unloaded again outside the timed part, and a frame
// passes so that the next load does not pay for this one's clean-up.
double LoadSceneNs(Engine& engine, const Json& doc) {
  Scene* scene = nullptr;
  const double ns = bench::TimeNs([&] {
    SceneBuilder builder(engine, "scenes/Bench.json", doc);
    builder.Step(INT_MAX);
    scene = &engine.CreateScene("Bench", 0);
    for (auto& root : builder.TakeRoots()) engine.Attach(std::move(root), *scene);
    engine.Step(0.02f);
  });
  benchmark::DoNotOptimize(scene->roots().size());
  engine.UnloadScene(*scene);
  engine.Step(0.02f);
  return ns;
}

void BM_LoadScene(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const Json doc = MakeScene(int(state.range(0)));
  Engine engine;
  for (auto _ : state) state.SetIterationTime(LoadSceneNs(engine, doc) / 1e9);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Log::SetStderrEnabled(true);
}
BENCHMARK(BM_LoadScene)->Arg(100)->Arg(1000)->UseManualTime();

// The cost per node of a 1,000-node load against a 100-node one, alternating.
// A load also has a cost that does not grow (a scene made and shown, a frame),
// which this spreads over the nodes and so favours the large side; the per-node
// growth is BM_LoadSceneNodeCostAsTheSceneGrows.
void BM_LoadSceneCostPerNodeAsTheSceneGrows(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const Json small = MakeScene(100), large = MakeScene(1000);
  Engine engine;
  bench::Comparison cmp;
  for (auto _ : state) {
    const double s = LoadSceneNs(engine, small), l = LoadSceneNs(engine, large);
    cmp.AddBaseline(s, 100);
    cmp.AddCost(l, 1000);
    state.SetIterationTime((s + l) / 1e9);
  }
  cmp.Report(state, 1.5, "nodes1000", "nodes100");
  Log::SetStderrEnabled(true);
}
BENCHMARK(BM_LoadSceneCostPerNodeAsTheSceneGrows)->UseManualTime()->Unit(benchmark::kMillisecond);

// What one more node costs a large load against what it costs a small one,
// each from the difference of two sizes, so the fixed cost of a load drops
// out: (10,000-node load - 1,000-node load) / 9,000 over (1,000 - 100) / 900.
// The three sizes alternate; linear loading keeps the ratio near 1.
void BM_LoadSceneNodeCostAsTheSceneGrows(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const Json s100 = MakeScene(100), s1000 = MakeScene(1000), s10000 = MakeScene(10000);
  Engine engine;
  double ns100 = 0, ns1000 = 0, ns10000 = 0;
  for (auto _ : state) {
    const double a = LoadSceneNs(engine, s100), b = LoadSceneNs(engine, s1000),
                 c = LoadSceneNs(engine, s10000);
    ns100 += a;
    ns1000 += b;
    ns10000 += c;
    state.SetIterationTime((a + b + c) / 1e9);
  }
  bench::Comparison cmp;
  cmp.AddCost(ns10000 - ns1000, 9000.0 * double(state.iterations()));
  cmp.AddBaseline(ns1000 - ns100, 900.0 * double(state.iterations()));
  cmp.Report(state, 1.5, "node_in_10000", "node_in_1000");
  Log::SetStderrEnabled(true);
}
BENCHMARK(BM_LoadSceneNodeCostAsTheSceneGrows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading and parsing the same scene as text (what a load does on its worker).
void BM_ParseSceneText(benchmark::State& state) {
  const std::string text = MakeScene(int(state.range(0))).dump();
  for (auto _ : state) {
    auto parsed = ParseSceneText("scenes/Bench.json", text);
    benchmark::DoNotOptimize(parsed.json.size());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ParseSceneText)->Arg(1000);

// Each walkable place of the shop, loaded from the shipped assets at once: the
// file read and built, its height map and terrain, the scene shown and its
// first step (start hooks), no drawing (Play to the drawn frame is
// BM_PlayToFirstFrame). `ratio` is the load time over kLoadGoalMs, the part
// of Play's 300 ms the load may take; an error line during the loads (a height
// map not found) fails it. The scene is unloaded outside the timed part.
constexpr const char* kPlaces[] = {"AutumnDemo1",  "AutumnDemo2",     "AutumnDemo3",
                                   "AutumnDemo4",  "AutumnDemo5",     "MedievalEnv1",
                                   "MedievalEnv4", "TropicalNature1", "QnQ"};

constexpr double kLoadGoalMs = 30;

void BM_LoadPlace(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const char* name = kPlaces[state.range(0)];
  state.SetLabel(name);
  bench::ErrorWatch errors;
  Engine engine;
  SceneManager scenes(engine);
  double total = 0;
  for (auto _ : state) {
    Scene* scene = nullptr;
    const double ns = bench::TimeNs([&] {
      scene = scenes.LoadSceneNow(name);
      engine.Step(1.0f / 60);
    });
    if (!scene) {
      state.SkipWithError("the place could not be loaded");
      break;
    }
    total += ns;
    state.SetIterationTime(ns / 1e9);
    scenes.UnloadSceneAsync(scene);
    engine.Step(1.0f / 60);
  }
  const double ms = state.iterations() ? total / 1e6 / double(state.iterations()) : 0;
  state.counters["load_ms"] = ms;
  state.counters["ratio"] = ms / kLoadGoalMs;
  state.counters["goal"] = 1;
  engine.Shutdown();
  Log::SetStderrEnabled(true);
  if (const std::string problem = errors.Problem(); !problem.empty())
    state.SkipWithError((std::string(name) + " did not load cleanly: " + problem).c_str());
}
BENCHMARK(BM_LoadPlace)->DenseRange(0, 8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace solvane
