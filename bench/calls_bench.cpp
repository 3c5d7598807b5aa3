// Costs that must not grow with the size of the scene around them.
//
// BM_CancelCallsRatio: each of N behaviours with a repeating call cancels it,
// at N = 10,000 against N = 1,000, per behaviour: a cancel must touch only its
// own owner's calls, not every call scheduled.
//
// BM_FirstStepAfterLoad: a scene of 10,000 static colliders (the physics
// forest) is loaded and its first frame stepped; `first_step_ms` is that
// frame, `ratio` is it over the 20 ms a loaded scene's first frame may take.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/compare.h"
#include "bench/physics_forest.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace calls_bench {

class Ticker : public Behaviour {
  SOLVANE_COMPONENT(Ticker, Behaviour)
  int ticks = 0;
  void Tick() { ++ticks; }
};

SOLVANE_REGISTER(Ticker) { t.Method("Tick", &Ticker::Tick); }

struct Tickers {
  Engine engine;
  std::vector<Ticker*> tickers;
  explicit Tickers(int count) {
    Scene& s = engine.CreateScene("Bench", 0);
    for (int i = 0; i < count; ++i) {
      auto* t = engine.CreateNode("n", &s)->AddComponent<Ticker>();
      t->InvokeRepeating("Tick", 10.0f, 1.0f);
      tickers.push_back(t);
    }
  }
  // Cancels every ticker's call; fails when one was not scheduled.
  void CancelAll() {
    for (Ticker* t : tickers) {
      if (!t->IsInvoking("Tick")) std::abort();
      t->CancelInvoke("Tick");
    }
  }
};

void BM_CancelCallsRatio(benchmark::State& state) {
  bench::Comparison cmp;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      {
        Tickers small(1000);
        cmp.Baseline([&] { small.CancelAll(); }, 1000);
      }
      {
        Tickers big(10000);
        cmp.Cost([&] { big.CancelAll(); }, 10000);
      }
    }
  }
  cmp.Report(state, 1.5, "cancel_10000", "cancel_1000");
}
BENCHMARK(BM_CancelCallsRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr double kFirstStepGoalMs = 20;

void BM_FirstStepAfterLoad(benchmark::State& state) {
  const int trees = int(state.range(0));
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto forest = std::make_unique<bench::Forest>(trees, 0);
    state.ResumeTiming();
    total += bench::TimeNs([&] { forest->engine.Step(0.02f); });
    state.PauseTiming();
    forest.reset();
    state.ResumeTiming();
  }
  const double ms = state.iterations() ? total / 1e6 / double(state.iterations()) : 0;
  state.counters["first_step_ms"] = ms;
  if (trees == 10000) {
    state.counters["ratio"] = ms / kFirstStepGoalMs;
    state.counters["goal"] = 1;
  }
}
BENCHMARK(BM_FirstStepAfterLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace calls_bench

}  // namespace solvane
