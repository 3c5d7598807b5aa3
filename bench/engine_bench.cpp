// One engine frame over 10,000 behaviours with an each-frame hook, against a
// loop of real virtual calls over 10,000 compact objects doing the same work.
// The loops are in virtual_loop.cpp, where the optimiser cannot see the
// concrete types: a loop in this file would compile to inlined adds.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/compare.h"
#include "bench/virtual_loop.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

constexpr int kCount = 10000;

class Spinner : public Behaviour {
  SOLVANE_COMPONENT(Spinner, Behaviour)
  int counter = 0;
  void Update() override { ++counter; }
};

SOLVANE_REGISTER(Spinner) {}

struct CompactSpinner final : bench::CompactObject {
  int counter = 0;
  void Update() override { ++counter; }
};

struct World {
  Engine engine;
  World() {
    Scene& s = engine.CreateScene("Bench", 0);
    for (int i = 0; i < kCount; ++i) engine.CreateNode("n", &s)->AddComponent<Spinner>();
    engine.Step(0.001f);  // starts everything
  }
  std::vector<Component*> Spinners() {
    std::vector<Component*> v;
    for (Spinner* s : engine.FindObjectsOfType<Spinner>()) v.push_back(s);
    return v;
  }
};

// The objects side by side in one block, as compact as objects with a vtable get.
struct CompactObjects {
  std::vector<CompactSpinner> storage = std::vector<CompactSpinner>(kCount);
  std::vector<bench::CompactObject*> pointers;
  CompactObjects() {
    for (auto& o : storage) pointers.push_back(&o);
    benchmark::DoNotOptimize(pointers.data());
  }
};

void BM_EngineFrame10k(benchmark::State& state) {
  World w;
  for (auto _ : state) w.engine.Step(0.001f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineFrame10k);

void BM_VirtualLoopSameObjects10k(benchmark::State& state) {
  World w;
  auto same = w.Spinners();
  for (auto _ : state) {
    bench::UpdateAll(same);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VirtualLoopSameObjects10k);

void BM_VirtualLoopCompact10k(benchmark::State& state) {
  CompactObjects plain;
  for (auto _ : state) {
    bench::UpdateAll(plain.pointers);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VirtualLoopCompact10k);

// The engine's whole frame against the bare loop over compact objects, alternating.
void BM_EngineFrameOverVirtualLoop(benchmark::State& state) {
  World w;
  CompactObjects plain;
  bench::Comparison cmp;
  for (auto _ : state) {
    cmp.Cost([&] { w.engine.Step(0.001f); });
    cmp.Baseline([&] {
      bench::UpdateAll(plain.pointers);
      benchmark::ClobberMemory();
    });
  }
  cmp.Report(state, 1.2, "engine", "loop");
}
BENCHMARK(BM_EngineFrameOverVirtualLoop);

}  // namespace

}  // namespace solvane
