// The physics' cost per frame in a forest of static colliders
// (bench/physics_forest.h), 100 trees against 10,000 at the same density. The
// three *Ratio benchmarks measure one frame at a time in both forests in the
// same run and report the per-frame cost at 10,000 colliders over the cost at
// 100 as `ratio`, against the bound `goal`: the physics must cost in proportion
// to what moves, not to what exists. What moves and what is cast stays inside
// the block of trees both forests share, so both sides do the same work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "bench/physics_forest.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace solvane {

// Named apart from the ray benchmarks: the files of this folder may share a
// translation unit.
namespace physics_sync {

using bench::Forest;

// ---- per-frame ratios, 10,000 colliders against 100 -------------------------

using Clock = std::chrono::steady_clock;

// Adds to `means` the mean per-frame nanoseconds of `frame` over each of
// `batches` batches; `frame` returns the nanoseconds of its own that count.
void MeasureBatches(const std::function<double()>& frame, std::vector<double>& means,
                    int framesPerBatch = 200, int batches = 5) {
  for (int i = 0; i < framesPerBatch; ++i) frame();  // warm caches and pools
  for (int b = 0; b < batches; ++b) {
    double total = 0;
    for (int i = 0; i < framesPerBatch; ++i) total += frame();
    means.push_back(total / framesPerBatch);
  }
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double Elapsed(Clock::time_point since) {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count());
}

// Measures `frame` in fresh forests of the two sizes in turn (one engine at a
// time, since queries go to the current one), four rounds of each beginning
// and ending with the baseline, so that a change in the machine's load over
// the run falls on both sides; each side is the median of its batches.
void ReportRatio(benchmark::State& state, double goal,
                 const std::function<std::function<double()>(Forest&)>& prepare) {
  for (auto _ : state) {
    std::vector<double> small, large;
    for (int trees : {100, 10000, 100, 10000, 100, 10000, 100, 10000, 100}) {
      auto forest = std::make_unique<Forest>(trees, 1);
      MeasureBatches(prepare(*forest), trees == 100 ? small : large);
    }
    const double base = Median(small), cost = Median(large);
    state.SetIterationTime(cost * 1e-9);
    state.counters["base_us"] = base / 1000;
    state.counters["large_us"] = cost / 1000;
    state.counters["ratio"] = cost / base;
    state.counters["goal"] = goal;
  }
}

// One frame of one fixed step with one body moving among the trees.
void BM_StepOneMoverRatio(benchmark::State& state) {
  ReportRatio(state, 1.5, [](Forest& forest) {
    SceneNode* ball = forest.engine.CreateNode("Ball");
    ball->transform().SetPosition({bench::kLaneX, 3, bench::kLaneZ});
    ball->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* body = ball->AddComponent<Rigidbody>();
    body->useGravity = false;
    Engine* engine = &forest.engine;
    auto frame = std::make_shared<int>(0);
    return std::function<double()>([engine, body, frame] {
      // Up and down its lane at 4 units a second.
      body->velocity = {0, 0, (*frame)++ / 100 % 2 ? -4.0f : 4.0f};
      const auto start = Clock::now();
      engine->Step(0.02f);
      return Elapsed(start);
    });
  });
}

// The first ray of each frame: whatever the frame has to bring up to date before it.
void BM_FirstRayOfAFrameRatio(benchmark::State& state) {
  ReportRatio(state, 3.0, [](Forest& forest) {
    Engine* engine = &forest.engine;
    auto next = std::make_shared<size_t>(0);
    const std::vector<Ray>* rays = &forest.rays;
    return std::function<double()>([engine, next, rays] {
      engine->Step(0.0f);  // a new frame with no fixed step
      const Ray& r = (*rays)[(*next)++ & 1023];
      const auto start = Clock::now();
      benchmark::DoNotOptimize(Physics::Raycast(r.origin, r.direction, bench::kSharedRayLength));
      return Elapsed(start);
    });
  });
}

// A frame of one fixed step in which one bullet is fired and the previous one destroyed.
void BM_BulletPerFrameRatio(benchmark::State& state) {
  ReportRatio(state, 1.5, [](Forest& forest) {
    Engine* engine = &forest.engine;
    auto last = std::make_shared<Ref<SceneNode>>();
    return std::function<double()>([engine, last] {
      const auto start = Clock::now();
      if (SceneNode* old = last->Get()) engine->Destroy(*old);
      SceneNode* bullet = engine->CreateNode("Bullet");
      bullet->transform().SetPosition({bench::kLaneX, 1.5f, bench::kLaneZ});
      bullet->AddComponent<SphereCollider>()->radius = 0.05f;
      auto* body = bullet->AddComponent<Rigidbody>();
      body->useGravity = false;
      body->velocity = {0, 0, 40};
      *last = bullet;
      engine->Step(0.02f);
      return Elapsed(start);
    });
  });
}
}  // namespace physics_sync

BENCHMARK(physics_sync::BM_StepOneMoverRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(physics_sync::BM_FirstRayOfAFrameRatio)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(physics_sync::BM_BulletPerFrameRatio)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace solvane
