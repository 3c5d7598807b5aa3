// The physics' cost per frame in a forest of static colliders, 100 trees
// against 10,000 at the same density. The three *Ratio benchmarks measure one frame at a time in both forests in
// the same run and report the per-frame cost at 10,000 colliders over the
// cost at 100 as `ratio`, against the bound `goal`: the physics must cost in
// proportion to what moves, not to what exists.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace solvane {

// Named apart from the ray benchmarks: the files of this folder may share a
// translation unit.
namespace physics_sync {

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
  // An x half way between two columns of trees near the middle: nothing
  // stands in it, whatever the jitter, so what moves there touches nothing.
  float Lane() const { return std::floor(extent / kSpacing / 2) * kSpacing + kSpacing / 2; }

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

// ---- per-frame ratios, 10,000 colliders against 100 -------------------------

using Clock = std::chrono::steady_clock;

// The median over batches of the mean per-frame nanoseconds of `frame`, which
// returns the nanoseconds of its own that count.
double PerFrameNs(const std::function<double()>& frame, int framesPerBatch = 200, int batches = 11) {
  for (int i = 0; i < framesPerBatch; ++i) frame();  // warm caches and pools
  std::vector<double> means;
  for (int b = 0; b < batches; ++b) {
    double total = 0;
    for (int i = 0; i < framesPerBatch; ++i) total += frame();
    means.push_back(total / framesPerBatch);
  }
  std::nth_element(means.begin(), means.begin() + batches / 2, means.end());
  return means[size_t(batches / 2)];
}

double Elapsed(Clock::time_point since) {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count());
}

// Measures `frame` in a fresh forest of each size (one engine at a time, since
// queries go to the current one): 100, 10,000, then 100 again for the baseline.
void ReportRatio(benchmark::State& state, double goal,
                 const std::function<std::function<double()>(Forest&)>& prepare) {
  for (auto _ : state) {
    double small = 0, large = 0;
    for (int trees : {100, 10000, 100}) {
      auto forest = std::make_unique<Forest>(trees);
      const double ns = PerFrameNs(prepare(*forest));
      (trees == 100 ? small : large) += trees == 100 ? ns / 2 : ns;
    }
    state.SetIterationTime(large * 1e-9);
    state.counters["base_us"] = small / 1000;
    state.counters["large_us"] = large / 1000;
    state.counters["ratio"] = large / small;
    state.counters["goal"] = goal;
  }
}

// One frame of one fixed step with one body moving among the trees.
void BM_StepOneMoverRatio(benchmark::State& state) {
  ReportRatio(state, 1.5, [](Forest& forest) {
    SceneNode* ball = forest.engine.CreateNode("Ball");
    ball->transform().SetPosition({forest.Lane(), 3, forest.extent * 0.5f});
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
      benchmark::DoNotOptimize(Physics::Raycast(r.origin, r.direction, 60.0f));
      return Elapsed(start);
    });
  });
}

// A frame of one fixed step in which one bullet is fired and the previous one destroyed.
void BM_BulletPerFrameRatio(benchmark::State& state) {
  ReportRatio(state, 1.5, [](Forest& forest) {
    Engine* engine = &forest.engine;
    auto last = std::make_shared<Ref<SceneNode>>();
    const float lane = forest.Lane(), centre = forest.extent * 0.5f;
    return std::function<double()>([engine, last, lane, centre] {
      const auto start = Clock::now();
      if (SceneNode* old = last->Get()) engine->Destroy(*old);
      SceneNode* bullet = engine->CreateNode("Bullet");
      bullet->transform().SetPosition({lane, 1.5f, centre});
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
BENCHMARK(physics_sync::BM_FirstRayOfAFrameRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(physics_sync::BM_BulletPerFrameRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace solvane
