// Ray queries in a forest of static colliders (bench/physics_forest.h): 100
// trees against 10,000 at the same density. Every ray lies inside the block of
// trees both forests share: a ray meets exactly the same trees, with the same
// length and hit rate, at both sizes. Only the number of colliders differs.
//
// The queries are measured after many frames, as in play, and the first ray
// of each frame apart from the rest: it pays for bringing the colliders to
// their nodes' poses. The two sizes are measured alternately in one run (one
// forest at a time, since queries go to the current engine).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/compare.h"
#include "bench/physics_forest.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

constexpr int kSmall = 100, kLarge = 10000;
constexpr float kRayLength = bench::kSharedRayLength;
constexpr int kWarmFrames = 200;
constexpr int kFramesPerRound = 20;
constexpr int kRaysPerFrame = 256;
constexpr int kRounds = 3;
// Far below linear growth: 100 times the colliders, at most 10 times the cost per ray.
constexpr double kRayGoal = 10.0;

struct Forest : bench::Forest {
  explicit Forest(int trees) : bench::Forest(trees, kWarmFrames) {}
};

// What one query does and how many hits it found.
using Query = size_t (*)(const Ray& ray);

size_t FirstHit(const Ray& r) {
  auto hit = Physics::Raycast(r.origin, r.direction, kRayLength);
  benchmark::DoNotOptimize(hit);
  return hit.has_value();
}

size_t AllHits(const Ray& r) {
  auto all = Physics::RaycastAll(r.origin, r.direction, kRayLength);
  benchmark::DoNotOptimize(all.data());
  return all.size();
}

struct RayCosts {
  double firstOfFrameNs = 0, laterNs = 0;
  size_t firstRays = 0, laterRays = 0, hits = 0;
};

RayCosts MeasureRays(int trees, Query query) {
  Forest forest(trees);
  RayCosts c;
  size_t next = 0;
  for (int f = 0; f < kFramesPerRound; ++f) {
    forest.engine.Step(0.02f);
    const Ray& first = forest.rays[next++ & 1023];
    c.firstOfFrameNs += bench::TimeNs([&] { c.hits += query(first); });
    ++c.firstRays;
    c.laterNs += bench::TimeNs([&] {
      for (int i = 1; i < kRaysPerFrame; ++i) c.hits += query(forest.rays[next++ & 1023]);
    });
    c.laterRays += kRaysPerFrame - 1;
  }
  return c;
}

enum class Measure { LaterRays, FirstRayOfFrame };

void CompareSizes(benchmark::State& state, Query query, Measure measure) {
  bench::Comparison cmp;
  size_t hitsSmall = 0, hitsLarge = 0, rays = 0;
  for (auto _ : state) {
    RayCosts small = MeasureRays(kSmall, query);
    RayCosts large = MeasureRays(kLarge, query);
    if (measure == Measure::LaterRays) {
      cmp.AddBaseline(small.laterNs, double(small.laterRays));
      cmp.AddCost(large.laterNs, double(large.laterRays));
    } else {
      cmp.AddBaseline(small.firstOfFrameNs, double(small.firstRays));
      cmp.AddCost(large.firstOfFrameNs, double(large.firstRays));
    }
    hitsSmall += small.hits;
    hitsLarge += large.hits;
    rays += small.firstRays + small.laterRays;
    state.SetIterationTime((large.firstOfFrameNs + large.laterNs + small.firstOfFrameNs + small.laterNs) /
                           1e9);
  }
  cmp.Report(state, kRayGoal, "trees10k", "trees100");
  state.counters["hits_per_ray_100"] = double(hitsSmall) / double(rays);
  state.counters["hits_per_ray_10k"] = double(hitsLarge) / double(rays);
}

void BM_RaycastFirstHitAsTheForestGrows(benchmark::State& state) {
  CompareSizes(state, FirstHit, Measure::LaterRays);
}
void BM_RaycastAllHitsAsTheForestGrows(benchmark::State& state) {
  CompareSizes(state, AllHits, Measure::LaterRays);
}
void BM_FirstRayOfAFrameAsTheForestGrows(benchmark::State& state) {
  CompareSizes(state, FirstHit, Measure::FirstRayOfFrame);
}

BENCHMARK(BM_RaycastFirstHitAsTheForestGrows)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastAllHitsAsTheForestGrows)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRayOfAFrameAsTheForestGrows)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A gaze ray with no length limit, as the view-distance scan casts it, and one
// frame's fixed step. Neither is equal work at both sizes (the ray crosses the
// whole forest; every collider is checked against its node), so they are
// shown per size, not compared. One forest at a time, kept to the end of the
// process: it must not outlive the registries it uses.
Forest& ForestOf(int trees) {
  static Forest* forest = nullptr;
  static int size = 0;
  if (!forest || size != trees) {
    delete forest;
    forest = new Forest(trees);
    size = trees;
  }
  return *forest;
}

void BM_RaycastAllUnlimited(benchmark::State& state) {
  Forest& forest = ForestOf(int(state.range(0)));
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = forest.rays[i++ & 1023];
    auto all = Physics::RaycastAll(r.origin, r.direction);
    hits += all.size();
    benchmark::DoNotOptimize(all.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["hits_per_ray"] = double(hits) / double(std::max<size_t>(1, i));
}

void BM_PhysicsStep(benchmark::State& state) {
  Forest& forest = ForestOf(int(state.range(0)));
  for (auto _ : state) forest.engine.Step(0.02f);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_RaycastAllUnlimited)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_PhysicsStep)->Arg(kSmall)->Arg(kLarge);

}  // namespace

}  // namespace solvane
