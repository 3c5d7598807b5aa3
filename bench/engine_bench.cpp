// One engine frame over N behaviours with an each-frame hook, against a loop
// of real virtual calls over N compact objects doing the same work, at N = 100,
// 10,000 and 100,000. The loops are in virtual_loop.cpp, compiled on its own
// (outside any batch), where the optimiser cannot see the concrete types: a
// loop in this file would compile to inlined adds. Each side checks that every
// object was updated once per run, so a side that skipped its work fails.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/virtual_loop.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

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
  explicit World(int count) {
    Scene& s = engine.CreateScene("Bench", 0);
    for (int i = 0; i < count; ++i) engine.CreateNode("n", &s)->AddComponent<Spinner>();
    engine.Step(0.001f);  // starts everything
  }
  long long Updates() {
    long long sum = 0;
    for (Spinner* s : engine.FindObjectsOfType<Spinner>()) sum += s->counter;
    return sum;
  }
  std::vector<Component*> Spinners() {
    std::vector<Component*> v;
    for (Spinner* s : engine.FindObjectsOfType<Spinner>()) v.push_back(s);
    return v;
  }
};

// The objects side by side in one block, as compact as objects with a vtable get.
struct CompactObjects {
  std::vector<CompactSpinner> storage;
  std::vector<bench::CompactObject*> pointers;
  explicit CompactObjects(int count) : storage(count) {
    for (auto& o : storage) pointers.push_back(&o);
    benchmark::DoNotOptimize(pointers.data());
  }
  long long Updates() const {
    long long sum = 0;
    for (const auto& o : storage) sum += o.counter;
    return sum;
  }
};

// Fails the run when a side did not update every object once per run.
bool CheckUpdates(benchmark::State& state, const char* side, long long updates, long long expected) {
  if (updates == expected) return true;
  state.SkipWithError((std::string(side) + ": " + std::to_string(updates) + " updates, expected " +
                       std::to_string(expected) + ": the side did not do the work it is timed for")
                          .c_str());
  return false;
}

void BM_EngineFrame(benchmark::State& state) {
  const int count = int(state.range(0));
  World w(count);
  for (auto _ : state) w.engine.Step(0.001f);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(10000)->Arg(100000);

void BM_VirtualLoopSameObjects(benchmark::State& state) {
  const int count = int(state.range(0));
  World w(count);
  auto same = w.Spinners();
  for (auto _ : state) {
    bench::UpdateAll(same);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VirtualLoopSameObjects)->Arg(100)->Arg(10000)->Arg(100000);

void BM_VirtualLoopCompact(benchmark::State& state) {
  const int count = int(state.range(0));
  CompactObjects plain(count);
  for (auto _ : state) {
    bench::UpdateAll(plain.pointers);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VirtualLoopCompact)->Arg(100)->Arg(10000)->Arg(100000);

// The engine's whole frame against the bare loop over compact objects, alternating.
void BM_EngineFrameOverVirtualLoop(benchmark::State& state) {
  const int count = int(state.range(0));
  World w(count);
  CompactObjects plain(count);
  const long long engineBefore = w.Updates();
  long long runs = 0;
  bench::Comparison cmp;
  for (auto _ : state) {
    cmp.Cost([&] { w.engine.Step(0.001f); });
    cmp.Baseline([&] {
      bench::UpdateAll(plain.pointers);
      benchmark::ClobberMemory();
    });
    ++runs;
  }
  if (!CheckUpdates(state, "engine", w.Updates() - engineBefore, runs * count) ||
      !CheckUpdates(state, "loop", plain.Updates(), runs * count))
    return;
  cmp.Report(state, 1.2, "engine", "loop");
}
BENCHMARK(BM_EngineFrameOverVirtualLoop)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace

}  // namespace solvane
