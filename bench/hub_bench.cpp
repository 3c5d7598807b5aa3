// The on-screen log: 100,000 lines, the cost of a line early and late in the
// log, to show that adding a line does not grow with the log's length.

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/ui/text.h"
#include "vr/debug_log_component.h"

namespace solvane {
namespace {

void BM_DebugLogLineCostAsTheLogGrows(benchmark::State& state) {
  constexpr int kLines = 100000, kWindow = 10000;
  using Clock = std::chrono::steady_clock;
  double firstNs = 0, lastNs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.CreateScene("Bench", 0);
    SceneNode* panel = engine.CreateNode("DebugLog");
    auto* log = panel->AddComponent<DebugLogComponent>();
    auto label = SceneNode::CreateDetached("Output");
    auto* text = label->AddComponent<ui::Text>();
    engine.Attach(std::move(label), *panel);
    log->LogOutput = Ref<SceneNode>(&text->node());
    engine.Step(0.02f);
    state.ResumeTiming();
    auto t0 = Clock::now();
    for (int i = 0; i < kLines; ++i) {
      if (i == kWindow) firstNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      if (i == kLines - kWindow) t0 = Clock::now();
      log->AddLog("StartSceneManager: a line of the on-screen log, number " + std::to_string(i));
    }
    lastNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(text->text.size());
  }
  const double runs = double(state.iterations());
  state.counters["first10k_ns_per_line"] = firstNs / runs / kWindow;
  state.counters["last10k_ns_per_line"] = lastNs / runs / kWindow;
  state.counters["last_over_first"] = firstNs > 0 ? lastNs / firstNs : 0;
}
BENCHMARK(BM_DebugLogLineCostAsTheLogGrows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace solvane
