#pragma once
// The forest the physics benchmarks measure in: capsule trunks on an 8-unit
// grid, jittered by a hash of the grid cell, so that a forest of 100 trees and
// one of 10,000 share the trees of the first 10 x 10 cells. Work placed inside
// that block (the shared rays, the lane) meets exactly the same trees at both
// sizes: only the number of colliders differs.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace solvane::bench {

constexpr float kTreeSpacing = 8.0f;
// Rays start in [24, 48] and reach at most 24 further, so they stay inside
// [0, 72]: the trees of cells 0..9, which both forests hold.
constexpr float kSharedRayLength = 24.0f;
// Half way between tree columns 5 and 6 (x 40 and 48, each +-2.5, trunks 0.4
// thick): nothing stands in it, so what moves there touches nothing.
constexpr float kLaneX = 44.0f;
// Inside the shared block, with room for a lane's walk of 8 units either way.
constexpr float kLaneZ = 36.0f;

inline float TreeJitter(int x, int z, int axis) {
  uint64_t h = (uint64_t(uint32_t(x)) << 32 | uint32_t(z)) * 0x9E3779B97F4A7C15ull + uint64_t(axis);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return (float(h & 0xFFFFFF) / float(0xFFFFFF) - 0.5f) * 5.0f;  // -2.5 .. 2.5
}

// 1,024 rays, near-horizontal, inside the shared block.
inline std::vector<Ray> SharedRays() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(24, 48), angle(0, 6.2831853f), height(0.5f, 6.0f);
  std::vector<Ray> rays;
  for (int i = 0; i < 1024; ++i) {
    const float a = angle(rng);
    rays.push_back({{across(rng), height(rng), across(rng)},
                    glm::normalize(glm::vec3{std::cos(a), -0.02f, std::sin(a)})});
  }
  return rays;
}

struct Forest {
  // `warmFrames` frames of one fixed step each are run before it is measured.
  Forest(int trees, int warmFrames) {
    Scene& scene = engine.CreateScene("Forest", 0);
    const int side = int(std::ceil(std::sqrt(float(trees))));
    for (int i = 0; i < trees; ++i) {
      const int x = i % side, z = i / side;
      SceneNode* tree = engine.CreateNode("Tree", &scene);
      tree->transform().SetPosition(
          {float(x) * kTreeSpacing + TreeJitter(x, z, 0), 0, float(z) * kTreeSpacing + TreeJitter(x, z, 1)});
      auto* trunk = tree->AddComponent<CapsuleCollider>();
      trunk->radius = 0.4f;
      trunk->height = 8.0f;
      trunk->center = {0, 4, 0};
    }
    for (int f = 0; f < warmFrames; ++f) engine.Step(0.02f);
  }
  Engine engine;
  const std::vector<Ray> rays = SharedRays();
};

}  // namespace solvane::bench
