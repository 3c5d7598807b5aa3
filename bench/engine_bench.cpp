// One engine frame over 10,000 behaviours with an each-frame hook, against a
// plain loop of virtual calls over the same 10,000 objects (so both walk the
// same memory), and against a loop over compact stand-alone objects.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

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

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainSpinner : PlainBase {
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
};

std::vector<std::unique_ptr<PlainBase>> MakePlain() {
  std::vector<std::unique_ptr<PlainBase>> v;
  for (int i = 0; i < kCount; ++i) v.push_back(std::make_unique<PlainSpinner>());
  return v;
}

void BM_EngineFrame10k(benchmark::State& state) {
  World w;
  for (auto _ : state) w.engine.Step(0.001f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineFrame10k);

std::vector<Component*> SameObjects(World& w) {
  std::vector<Component*> v;
  for (Spinner* s : w.engine.FindObjectsOfType<Spinner>()) v.push_back(s);
  return v;
}

void BM_PlainVirtualLoopSameObjects10k(benchmark::State& state) {
  World w;
  auto same = SameObjects(w);
  for (auto _ : state) {
    for (Component* c : same) c->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoopSameObjects10k);

void BM_PlainVirtualLoopCompact10k(benchmark::State& state) {
  auto plain = MakePlain();
  for (auto _ : state) {
    for (auto& p : plain) p->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoopCompact10k);

// Both in one run, alternating, so the ratio is not skewed by machine noise.
void BM_FrameOverPlainRatio(benchmark::State& state) {
  World w;
  auto same = SameObjects(w);
  using Clock = std::chrono::steady_clock;
  double engineNs = 0, plainNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    w.engine.Step(0.001f);
    auto t1 = Clock::now();
    for (Component* c : same) c->Update();
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  state.counters["engine_us"] = engineNs / double(state.iterations()) / 1000.0;
  state.counters["plain_us"] = plainNs / double(state.iterations()) / 1000.0;
  state.counters["ratio"] = plainNs > 0 ? engineNs / plainNs : 0;
}
BENCHMARK(BM_FrameOverPlainRatio);

}  // namespace

}  // namespace solvane
