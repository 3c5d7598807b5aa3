// The terrain's ground collides where it is drawn: a ray down meets it at the
// terrain's own sampled height, in the physics layer of the terrain's node,
// a walker stands and walks on it, and changed heights reach the collider.

#include <gtest/gtest.h>

#include <random>

#include "physics/physics_fixture.h"
#include "platform/physics/physics_layers.h"
#include "platform/render/terrain.h"

namespace solvane::test {
namespace {

constexpr int kGroundLayer = 9;

class TerrainGround : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsLayers::SetLayerName(kGroundLayer, "Ground");
    SceneNode& n = Node("Terrain", kCorner);
    n.SetLayer(kGroundLayer);
    terrain = n.AddComponent<Terrain>();
    terrain->size = {100, 14, 100};
    terrain->heightmapResolution = 33;
    terrain->seed = 5;
    terrain->noiseScale = 0.03f;
    terrain->GenerateFromNoise();
    Frames(1);
  }
  // Rays straight down at `count` places spread over the terrain; the worst
  // difference from the terrain's sampled height.
  float WorstRayError(int count, int layerMask = kDefaultRaycastLayers) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(0.01f, 99.99f);
    float worst = 0;
    for (int i = 0; i < count; ++i) {
      const glm::vec3 at = kCorner + glm::vec3(across(rng), 0, across(rng));
      auto hit = Physics::Raycast(at + glm::vec3(0, 100, 0), {0, -1, 0}, INFINITY, layerMask);
      if (!hit || hit->collider != terrain->GetComponent<TerrainCollider>()) return INFINITY;
      worst = std::max(worst, std::abs(hit->point.y - (kCorner.y + terrain->SampleHeight(at))));
    }
    return worst;
  }
  static constexpr glm::vec3 kCorner{-50, 2, -50};
  Terrain* terrain = nullptr;
};

TEST_F(TerrainGround, RaysDownHitTheGroundAtTheSampledHeightInTheNamedLayer) {
  ASSERT_NE(terrain->GetComponent<TerrainCollider>(), nullptr);
  EXPECT_LT(WorstRayError(400), 2e-3f);
  EXPECT_LT(WorstRayError(50, 1 << kGroundLayer), 2e-3f) << "the ground is in the terrain node's layer";
  EXPECT_FALSE(
      Physics::Raycast(kCorner + glm::vec3(50, 100, 50), {0, -1, 0}, INFINITY, ~(1 << kGroundLayer)));

  // New heights reach the collider: a slope along +z from 0 to 7.
  std::vector<float> slope(17 * 17);
  for (int z = 0; z < 17; ++z)
    for (int x = 0; x < 17; ++x) slope[size_t(z) * 17 + x] = 0.5f * float(z) / 16.0f;
  terrain->SetHeights(17, slope);
  Frames(1);
  EXPECT_NEAR(Physics::Raycast(kCorner + glm::vec3(30, 100, 50), {0, -1, 0})->point.y, kCorner.y + 3.5f,
              1e-3f);
  EXPECT_LT(WorstRayError(100), 2e-3f);
}

TEST_F(TerrainGround, AWalkerStandsAndWalksOnTheGround) {
  SceneNode& n = Node("Player", kCorner + glm::vec3(50, 20, 50));
  auto* cc = n.AddComponent<CharacterController>();
  cc->center = {0, 1, 0};
  Frames(1);
  for (int i = 0; i < 120; ++i) {
    cc->SimpleMove({0, 0, 0});
    Frames(1);
  }
  ASSERT_TRUE(cc->isGrounded()) << "it fell onto the ground";
  auto ground = [&] { return kCorner.y + terrain->SampleHeight(n.transform().position()); };
  EXPECT_NEAR(n.transform().position().y, ground(), cc->skinWidth + 0.05f);
  // Walking 3 units a second for 4 seconds, it keeps to the ground.
  for (int i = 0; i < 200; ++i) {
    cc->SimpleMove({3, 0, 1});
    Frames(1);
    ASSERT_GT(n.transform().position().y, ground() - 0.05f) << "fell through at frame " << i;
  }
  EXPECT_GT(n.transform().position().x, kCorner.x + 50 + 9);
  EXPECT_NEAR(n.transform().position().y, ground(), cc->stepOffset + cc->skinWidth);
}

}  // namespace
}  // namespace solvane::test
