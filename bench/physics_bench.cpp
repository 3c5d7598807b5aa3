// Ray queries in a forest of static colliders: 100 trees against 10,000 at the
// same density, so each ray meets about as many trees and only the size of the
// scene differs. The broadphase keeps the cost per ray far below linear growth.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

constexpr float kSpacing = 8.0f;

struct Forest {
  explicit Forest(int trees) {
    Scene& scene = engine.CreateScene("Forest", 0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-2.5f, 2.5f);
    int side = int(std::ceil(std::sqrt(float(trees))));
    extent = float(side) * kSpacing;
    for (int i = 0; i < trees; ++i) {
      SceneNode* tree = engine.CreateNode("Tree", &scene);
      tree->transform().SetPosition(
          {float(i % side) * kSpacing + jitter(rng), 0, float(i / side) * kSpacing + jitter(rng)});
      auto* trunk = tree->AddComponent<CapsuleCollider>();
      trunk->radius = 0.4f;
      trunk->height = 8.0f;
      trunk->center = {0, 4, 0};
    }
    engine.Step(0.02f);
    std::uniform_real_distribution<float> across(0, extent), angle(0, 6.2831853f), height(0.5f, 6.0f);
    for (int i = 0; i < 1024; ++i) {
      float a = angle(rng);
      rays.push_back({{across(rng), height(rng), across(rng)}, {std::cos(a), -0.02f, std::sin(a)}});
    }
  }
  Engine engine;
  float extent = 0;
  std::vector<Ray> rays;
};

// One forest at a time, since queries go to the current engine. Kept to the
// end of the process: it must not outlive the registries it uses.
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

void BM_RaycastFirstHit(benchmark::State& state) {
  Forest& forest = ForestOf(int(state.range(0)));
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = forest.rays[i++ & 1023];
    auto hit = Physics::Raycast(r.origin, r.direction, 60.0f);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["hit_rate"] = double(hits) / double(std::max<size_t>(1, i));
}

void BM_RaycastAllHits(benchmark::State& state) {
  Forest& forest = ForestOf(int(state.range(0)));
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = forest.rays[i++ & 1023];
    auto all = Physics::RaycastAll(r.origin, r.direction, 60.0f);
    hits += all.size();
    benchmark::DoNotOptimize(all);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["hits_per_ray"] = double(hits) / double(std::max<size_t>(1, i));
}

// A gaze ray with no length limit, as the view-distance scan casts it.
void BM_RaycastAllUnlimited(benchmark::State& state) {
  Forest& forest = ForestOf(int(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const Ray& r = forest.rays[i++ & 1023];
    benchmark::DoNotOptimize(Physics::RaycastAll(r.origin, r.direction));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// One frame with one fixed step: every collider is checked against its node.
void BM_PhysicsStep(benchmark::State& state) {
  Forest& forest = ForestOf(int(state.range(0)));
  for (auto _ : state) forest.engine.Step(0.02f);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_RaycastFirstHit)->Arg(100)->Arg(10000);
BENCHMARK(BM_RaycastAllHits)->Arg(100)->Arg(10000);
BENCHMARK(BM_RaycastAllUnlimited)->Arg(100)->Arg(10000);
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(10000);

}  // namespace solvane
