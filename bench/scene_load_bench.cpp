#include <benchmark/benchmark.h>

#include <climits>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_loader.h"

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

// Builds a whole scene file into detached trees (what a load does on the main thread).
void BM_BuildScene(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const Json doc = MakeScene(int(state.range(0)));
  Engine engine;
  for (auto _ : state) {
    SceneBuilder builder(engine, "scenes/Bench.json", doc);
    builder.Step(INT_MAX);
    auto roots = builder.TakeRoots();
    benchmark::DoNotOptimize(roots.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Log::SetStderrEnabled(true);
}
BENCHMARK(BM_BuildScene)->Arg(100)->Arg(1000);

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

}  // namespace
}  // namespace solvane
