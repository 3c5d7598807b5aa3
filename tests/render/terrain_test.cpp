#include "platform/render/terrain.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

class TerrainTest : public ::testing::Test {
 protected:
  Terrain* Make(int seed) {
    SceneNode* n = engine.CreateNode("Terrain", &scene);
    Terrain* t = n->AddComponent<Terrain>();
    t->seed = seed;
    t->heightmapResolution = 33;
    t->GenerateFromNoise();
    return t;
  }
  Engine engine;
  Scene& scene = engine.CreateScene("Terrain", 0);
};

TEST_F(TerrainTest, NoiseHeightsFollowTheSeedAndSpanTheHeight) {
  Terrain* a = Make(1);
  Terrain* b = Make(1);
  Terrain* c = Make(2);
  EXPECT_EQ(a->heights(), b->heights());
  EXPECT_NE(a->heights(), c->heights());
  auto [lo, hi] = std::minmax_element(a->heights().begin(), a->heights().end());
  EXPECT_FLOAT_EQ(*lo, 0);
  EXPECT_FLOAT_EQ(*hi, 1);
  EXPECT_EQ(a->heights().size(), 33u * 33u);
}

TEST_F(TerrainTest, SampleHeightInterpolatesRelativeToTheTerrain) {
  Terrain* t = Make(0);
  t->size = {10, 20, 10};
  t->SetHeights(2, {0.0f, 1.0f, 0.0f, 1.0f});  // rising along +x
  t->transform().SetPosition({100, 5, 0});
  struct Case {
    glm::vec3 world;
    float height;
  };
  for (Case k : {Case{{100, 0, 0}, 0}, Case{{110, 0, 10}, 20}, Case{{105, 99, 3}, 10},
                 Case{{102.5f, 0, 7}, 5}, Case{{90, 0, 5}, 0}, Case{{130, 0, -4}, 20}}) {
    EXPECT_NEAR(t->SampleHeight(k.world), k.height, 1e-4) << k.world.x << ", " << k.world.z;
  }
}

TEST_F(TerrainTest, TreesSitOnTheGroundAndChangesBumpTheRevision) {
  Terrain* t = Make(3);
  uint64_t r0 = t->revision();
  t->AddTreeInstance({{50, 99, 60}, 0, 1, 1, 0});
  EXPECT_GT(t->revision(), r0);
  EXPECT_FLOAT_EQ(t->treeInstances.back().position.y, t->HeightAtLocal(50, 60));
  uint64_t r1 = t->revision();
  t->SetHeights(2, {0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_GT(t->revision(), r1);
  EXPECT_FLOAT_EQ(t->treeInstances.back().position.y, 0.5f * t->size.y) << "trees follow new heights";
}

TEST_F(TerrainTest, BadHeightDataIsReportedAndLeavesTheTerrainUsable) {
  LogCapture log;
  SceneNode* n = engine.CreateNode("Terrain", &scene);
  Terrain* t = n->AddComponent<Terrain>();  // awakes: heights from noise
  ASSERT_FALSE(t->heights().empty());
  auto before = t->heights();
  t->SetHeights(3, {0.1f, 0.2f});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Terrain: 2 height samples do not make a 3x3 grid"));
  EXPECT_EQ(t->heights(), before);
  t->heightmapPath = "../outside.png";
  t->Generate();
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "height map '../outside.png' is not a path inside the assets folder"));
  EXPECT_FALSE(t->heights().empty()) << "noise is used instead";
  t->heightmapPath = "no/such/heightmap.png";
  t->Generate();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no/such/heightmap.png"));
  EXPECT_FALSE(t->heights().empty()) << "noise is used instead";
}

}  // namespace
}  // namespace solvane
