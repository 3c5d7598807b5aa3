/*
 * Fills height grids from noise or from given samples and checks what comes back: sampled heights,
 * tree positions, ray and walker hits, logged errors and patch geometry. Most tests start from a
 * small noise terrain and then overwrite its size, heights or trees so that the expected numbers
 * can be worked out by hand. Collider checks that follow a change step the engine first, because
 * the change reaches physics with the next frame. The patch tests need no frame: they build
 * patches directly and compare their vertices with each other or with the terrain's own heights.
 */
#include "platform/render/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/core/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/physics/tree_collider.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

class TerrainTest : public ::testing::Test {
 protected:
  // Sets the seed and grid size before generating, since the noise is drawn from them. Equal seeds
  // therefore give equal terrains, and a test may still replace the size or heights afterwards.
  Terrain* Make(int seed) {
    SceneNode* n = engine.CreateNode("Terrain", &scene);
    Terrain* t = n->AddComponent<Terrain>();
    t->seed = seed;
    t->heightmapResolution = 33;
    t->GenerateFromNoise();
    return t;
  }
  Engine engine;
  // Must stay below engine: members are initialised in order of declaration, and this one calls
  // into it.
  Scene& scene = engine.CreateScene("Terrain", 0);
};

TEST_F(TerrainTest, NoiseHeightsFollowTheSeedAndSpanTheHeight) {
  Terrain* a = Make(1);
  Terrain* b = Make(1);
  Terrain* c = Make(2);
  EXPECT_EQ(a->heights(), b->heights());
  EXPECT_NE(a->heights(), c->heights());
  // The stored samples are stretched to exactly 0..1; the world height comes from multiplying by
  // size.y.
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
  // The result leaves out the terrain's own y of 5, and the query's y plays no part. At x 105 the
  // point is halfway across the 10 wide terrain, so 0.5 * 20 = 10; at 102.5 it is 0.25 * 20 = 5.
  // Points off the terrain take the nearest edge's height, 0 at x 90 and 20 at x 130.
  for (Case k : {Case{{100, 0, 0}, 0}, Case{{110, 0, 10}, 20}, Case{{105, 99, 3}, 10},
                 Case{{102.5f, 0, 7}, 5}, Case{{90, 0, 5}, 0}, Case{{130, 0, -4}, 20}}) {
    EXPECT_NEAR(t->SampleHeight(k.world), k.height, 1e-4) << k.world.x << ", " << k.world.z;
  }
}

TEST_F(TerrainTest, TreesSitOnTheGroundAndChangesBumpTheRevision) {
  Terrain* t = Make(3);
  uint64_t r0 = t->revision();
  // The y of 99 is deliberately off the ground: adding the tree replaces it with the height at
  // (50, 60).
  t->AddTreeInstance({{50, 99, 60}, 0, 1, 1, 0});
  EXPECT_GT(t->revision(), r0);
  EXPECT_FLOAT_EQ(t->treeInstances.back().position.y, t->HeightAtLocal(50, 60));
  uint64_t r1 = t->revision();
  t->SetHeights(2, {0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_GT(t->revision(), r1);
  EXPECT_FLOAT_EQ(t->treeInstances.back().position.y, 0.5f * t->size.y) << "trees follow new heights";
}

// A ray or a walker meets each tree's trunk and crown where they are drawn,
// and the trees' colliders follow the trees, the ground and the prototypes.
TEST_F(TerrainTest, EveryTreeCollidesAsDrawnAndFollowsChanges) {
  Terrain* t = Make(0);
  t->size = {100, 20, 100};
  t->SetHeights(2, {0.25f, 0.25f, 0.25f, 0.25f});  // level ground at 5
  TreePrototype proto;
  proto.mesh = PrimitiveMesh::Cylinder;
  proto.scale = {0.4f, 1.5f, 0.4f};  // a trunk 0.4 thick and 3 tall
  proto.crownMesh = PrimitiveMesh::Cone;
  proto.crownScale = {3, 4, 3};
  proto.crownHeight = 5;
  t->treePrototypes = {proto};
  // The prototypes are written straight into a public field, so the terrain has to be told of the
  // change.
  t->MarkChanged();
  t->AddTreeInstance({{20, 0, 50}, 0, 1, 1, 0});
  t->AddTreeInstance({{60, 0, 50}, 0, 1, 2, 30});  // twice as wide
  // The x of the first hit along +x, or -1 for a miss. The rays run level above flat ground, so a
  // hit can come from a tree alone.
  auto along = [](glm::vec3 from) {
    auto hit = Physics::Raycast(from, {1, 0, 0}, 200);
    return hit ? hit->point.x : -1.0f;
  };
  struct Case {
    glm::vec3 from;
    float x;
    const char* what;
  };
  // Expected hits are the tree's x less its radius at that height: 20 - 0.2 for the trunk, 60 -
  // 0.4 for the doubled one, whose ray starts at x 40 to clear the first tree. Halfway up the cone
  // the base radius of 1.5 has shrunk to 0.75, giving 19.25.
  for (const Case& c : {Case{{0, 6, 50}, 19.8f, "the trunk"}, Case{{40, 6, 50}, 59.6f, "the wider trunk"},
                        Case{{0, 10, 50}, 19.25f, "the cone half way up"},
                        Case{{0, 16, 50}, -1, "over the tops"}, Case{{0, 6, 51}, -1, "beside the trunk"}}) {
    EXPECT_NEAR(along(c.from), c.x, 0.1f) << c.what;
  }
  auto hit = Physics::Raycast(glm::vec3{0, 6, 50}, {1, 0, 0}, 200);
  ASSERT_TRUE(hit);
  EXPECT_NE(dynamic_cast<TreeCollider*>(hit->collider), nullptr);
  // Trees have no node of their own; a hit reports the terrain's.
  EXPECT_EQ(hit->node, &t->node());

  // Each change is seen from the next frame on.
  t->SetTreeInstances({{{20, 0, 80}, 0, 1, 1, 0}});
  engine.Step(1.0f / 60);
  EXPECT_NEAR(along({0, 6, 50}), -1, 0.1f) << "a tree taken away";
  EXPECT_NEAR(along({0, 6, 80}), 19.8f, 0.1f) << "a tree put in";
  t->SetHeights(2, {0.5f, 0.5f, 0.5f, 0.5f});
  engine.Step(1.0f / 60);
  // The ground is now at 0.5 * 20 = 10, so the ray moves up to 11 to stay 1 above it.
  EXPECT_NEAR(along({0, 11, 80}), 19.8f, 0.1f) << "the tree stands on the raised ground";
  t->treePrototypes[0].scale.x = 2;
  t->MarkChanged();
  engine.Step(1.0f / 60);
  EXPECT_NEAR(along({0, 11, 80}), 19.0f, 0.1f) << "the prototype's new thickness";

  // A walker heading for the trunk stops at it.
  SceneNode* walker = engine.CreateNode("Walker", &scene);
  walker->transform().SetPosition({10, 11.2f, 80});
  auto* capsule = walker->AddComponent<CharacterController>();
  capsule->radius = 0.4f;
  // Unhindered, 200 moves of 0.1 would carry the walker from x 10 to 30, well past the tree at 20.
  // The small downward part keeps it on the ground. It should stop short by the trunk's new radius
  // of 1 plus its own 0.4, at 18.6.
  for (int i = 0; i < 200; ++i) capsule->Move({0.1f, -0.05f, 0});
  EXPECT_NEAR(walker->transform().position().x, 20 - 1.0f - 0.4f, 0.1f) << "the walker meets the trunk";
}

TEST_F(TerrainTest, BadHeightDataIsReportedAndLeavesTheTerrainUsable) {
  LogCapture log;
  SceneNode* n = engine.CreateNode("Terrain", &scene);
  Terrain* t = n->AddComponent<Terrain>();  // awakes: heights from noise
  ASSERT_FALSE(t->heights().empty());
  // A copy, so the comparison below is with the heights as they were before the rejected call.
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

// The ground's level of detail: patches far away take every second, fourth ... sample.
TEST(TerrainPatchStep, DoublesEachTimeTheDistanceDoublesPastTheDetailDistance) {
  struct Case {
    float distance, detail;
    int step;
  };
  // The detail distance itself still counts as near: 32 gives 1 and 33 gives 2. Beyond that 64
  // gives 2, 65 gives 4, and 200, between 128 and 256, gives 8. The step stops growing at
  // kTerrainMaxPatchStep.
  for (const Case& c : {Case{0, 32, 1}, Case{32, 32, 1}, Case{33, 32, 2}, Case{64, 32, 2}, Case{65, 32, 4},
                        Case{200, 32, 8}, Case{1e6f, 32, kTerrainMaxPatchStep}, Case{100, 120, 1}})
    EXPECT_EQ(TerrainPatchStep(c.distance, c.detail), c.step) << c.distance << " m, detail to " << c.detail;
}

// Where two patches of different steps meet, both draw the same edge: the
// heights along the seam agree at every vertex of either side, so no gap opens.
TEST_F(TerrainTest, PatchesOfAnyStepsMeetWithoutCracks) {
  for (int res : {129, 101}) {  // 101: the last patches hold 4 cells, fewer than some steps
    Terrain* t = Make(7);
    t->size = {300, 60, 300};
    t->heightmapResolution = res;
    t->GenerateFromNoise();
    const glm::ivec2 n = t->patchCount();
    // Division rounded up, so leftover cells at the far edge get a patch of their own.
    ASSERT_EQ(n.x, (res - 1 + kTerrainPatchCells - 1) / kTerrainPatchCells);
    // A fixed seed per resolution keeps the mix of steps repeatable from run to run.
    std::mt19937 rng{uint32_t(res)};
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<int> steps(size_t(n.x * n.y));
      // Steps are powers of two from 1 to 16, so neighbours can differ by up to sixteen times.
      for (int& s : steps) s = 1 << std::uniform_int_distribution<int>(0, 4)(rng);
      auto stepAt = [&](int px, int pz) {
        // A step of 0 stands for no neighbour, beyond the terrain's border.
        return px < 0 || pz < 0 || px >= n.x || pz >= n.y ? 0 : steps[size_t(pz * n.x + px)];
      };
      // All patches are built before any seam is compared, as each comparison needs the neighbour
      // further along x or z. Neighbour steps are passed in the order -x, +x, -z, +z.
      std::map<std::pair<int, int>, TerrainPatch> patches;
      for (int pz = 0; pz < n.y; ++pz)
        for (int px = 0; px < n.x; ++px)
          patches[{px, pz}] =
              t->BuildPatch(px, pz, stepAt(px, pz),
                            {stepAt(px - 1, pz), stepAt(px + 1, pz), stepAt(px, pz - 1), stepAt(px, pz + 1)});
      // A patch's vertices on the line x = at (or z = at), as (coordinate along it, height).
      auto edge = [](const TerrainPatch& p, bool alongZ, float at) {
        std::vector<std::pair<float, float>> line;
        for (const glm::vec3& v : p.positions)
          if (std::abs((alongZ ? v.x : v.z) - at) < 1e-3f) line.emplace_back(alongZ ? v.z : v.x, v.y);
        // Sorted by coordinate, which the binary search in heightOn relies on.
        std::sort(line.begin(), line.end());
        return line;
      };
      // Height of an edge at u: the vertex's own height if one lies there, otherwise a straight
      // line between the two around it. With vertices (0, 2) and (4, 6), u = 1 gives 2 + 4 * 1 / 4
      // = 3. The -1e9 makes the search depend on the coordinate alone. The line must not be empty.
      auto heightOn = [](const std::vector<std::pair<float, float>>& line, float u) {
        auto hi = std::lower_bound(line.begin(), line.end(), std::make_pair(u - 1e-3f, -1e9f));
        if (hi == line.end()) return line.back().second;
        if (std::abs(hi->first - u) < 1e-3f || hi == line.begin()) return hi->second;
        auto lo = hi - 1;
        return lo->second + (hi->second - lo->second) * (u - lo->first) / (hi->first - lo->first);
      };
      auto seam = [&](const TerrainPatch& a, const TerrainPatch& b, bool alongZ, float at, const char* what) {
        const auto ea = edge(a, alongZ, at), eb = edge(b, alongZ, at);
        ASSERT_GE(ea.size(), 2u);
        ASSERT_GE(eb.size(), 2u);
        // Checked both ways, because the finer side has vertices the coarser one lacks, and either
        // could stand off the other's line.
        for (const auto& [u, h] : ea) EXPECT_NEAR(heightOn(eb, u), h, 1e-3f) << what << " at " << u;
        for (const auto& [u, h] : eb) EXPECT_NEAR(heightOn(ea, u), h, 1e-3f) << what << " at " << u;
      };
      const float cell = t->size.x / float(res - 1);
      for (int pz = 0; pz < n.y; ++pz)
        for (int px = 0; px < n.x; ++px) {
          SCOPED_TRACE(::testing::Message() << "resolution " << res << ", patch " << px << "," << pz
                                            << " step " << stepAt(px, pz));
          // Looking just towards +x and +z visits each shared edge once.
          if (px + 1 < n.x)
            seam(patches[{px, pz}], patches[{px + 1, pz}], true, float((px + 1) * kTerrainPatchCells) * cell,
                 "seam along z");
          if (pz + 1 < n.y)
            seam(patches[{px, pz}], patches[{px, pz + 1}], false, float((pz + 1) * kTerrainPatchCells) * cell,
                 "seam along x");
        }
    }
  }
}

TEST_F(TerrainTest, AFullDetailPatchIsTheTerrainAndCoarserOnesDrawFewerTriangles) {
  Terrain* t = Make(3);
  t->size = {128, 40, 128};
  t->heightmapResolution = 129;
  t->GenerateFromNoise();
  const TerrainPatch full = t->BuildPatch(1, 2, 1, {1, 1, 1, 1});
  ASSERT_EQ(full.positions.size(), size_t(kTerrainPatchCells + 1) * size_t(kTerrainPatchCells + 1));
  for (const glm::vec3& v : full.positions) ASSERT_NEAR(v.y, t->HeightAtLocal(v.x, v.z), 1e-4f);
  // Two triangles, so six indices, for each cell.
  EXPECT_EQ(full.indices.size(), size_t(kTerrainPatchCells * kTerrainPatchCells * 6));
  const TerrainPatch coarse = t->BuildPatch(1, 2, 8, {8, 8, 8, 8});
  // At step 8 one drawn cell covers 8 * 8 = 64 grid cells, hence a 64th of the indices. Its
  // vertices still lie on the terrain, since coarser patches skip samples and do not average them.
  EXPECT_EQ(coarse.indices.size(), full.indices.size() / 64);
  for (const glm::vec3& v : coarse.positions) ASSERT_NEAR(v.y, t->HeightAtLocal(v.x, v.z), 1e-4f);
}

}  // namespace
}  // namespace solvane
