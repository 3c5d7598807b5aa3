// The walkable places as they ship: what the walker can walk into is what is
// drawn. Every solid collider stays within the meshes it stands for, and every
// mesh at body height that stands on the ground has a collider around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace {

const char* const kPlaces[] = {"AutumnDemo1",  "AutumnDemo2",     "AutumnDemo3",
                               "AutumnDemo4",  "AutumnDemo5",     "MedievalEnv1",
                               "MedievalEnv4", "TropicalNature1", "QnQ"};

// Heights above the ground a walker meets: from over the knee to the shoulders.
constexpr float kKnee = 0.6f, kShoulder = 1.8f;

Bounds MeshBounds(const SceneNode& node, PrimitiveMesh mesh) {
  const glm::mat4 toWorld = node.transform().localToWorldMatrix();
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& p : GenerateMesh(mesh, 24).positions) {
    const glm::vec3 w(toWorld * glm::vec4(p, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Bounds Union(const Bounds& a, const Bounds& b) {
  const glm::vec3 lo = glm::min(a.min(), b.min()), hi = glm::max(a.max(), b.max());
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Inside(const Bounds& inner, const Bounds& outer, glm::vec3 tolerance) {
  return glm::all(glm::greaterThanEqual(inner.min(), outer.min() - tolerance)) &&
         glm::all(glm::lessThanEqual(inner.max(), outer.max() + tolerance));
}

bool Solid(const Collider& c) {
  return !c.isTrigger && c.enabled() && c.node().activeInHierarchy() &&
         !dynamic_cast<const TerrainCollider*>(&c);
}

TEST(PlaceColliders, EverySolidPropIsCollidedAsItIsDrawn) {
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    Engine engine;
    SceneManager scenes{engine, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
    Scene* scene = scenes.LoadSceneNow(place);
    ASSERT_NE(scene, nullptr);
    engine.Step(1.0f / 60);
    SceneNode* terrainNode = scene->FindByPath("Terrain");
    ASSERT_NE(terrainNode, nullptr);
    const Terrain* terrain = terrainNode->GetComponent<Terrain>();
    auto groundAt = [&](glm::vec3 p) {
      return terrainNode->transform().position().y + terrain->SampleHeight(p);
    };

    int colliders = 0, parts = 0;
    for (const auto& root : scene->roots())
      root->Visit(false, [&](const SceneNode& n) {
        for (const SceneNode* up = &n; up; up = up->parent())
          if (up->CompareTag("MainCamera")) return true;  // the player's own pointer
        for (const Collider* c : n.GetComponents<Collider>()) {
          if (!Solid(*c)) continue;
          // The meshes it stands for: its node's and those below it.
          bool any = false;
          Bounds drawn;
          n.Visit(false, [&](const SceneNode& m) {
            if (const auto* r = m.GetComponent<MeshRenderer>()) {
              drawn = any ? Union(drawn, MeshBounds(m, r->mesh)) : MeshBounds(m, r->mesh);
              any = true;
            }
            return true;
          });
          if (!any) continue;  // walls of the bounds and of deep water are not drawn
          ++colliders;
          const Bounds b = c->bounds();
          EXPECT_TRUE(Inside(b, drawn, glm::vec3(0.1f)))
              << n.path() << ": the collider " << b.size().x << " x " << b.size().y << " x " << b.size().z
              << " reaches beyond what is drawn, " << drawn.size().x << " x " << drawn.size().y << " x "
              << drawn.size().z;
        }
        const auto* r = n.GetComponent<MeshRenderer>();
        if (!r || r->mesh == PrimitiveMesh::Plane) return true;
        const Bounds drawn = MeshBounds(n, r->mesh);
        const float ground = groundAt(drawn.center);
        if (drawn.max().y < ground + kKnee || drawn.min().y > ground + kShoulder) return true;
        ++parts;
        // Some collider on the part or on what it belongs to holds it, across the ground.
        bool held = false;
        for (const SceneNode* up = &n; up && !held; up = up->parent())
          for (const Collider* c : up->GetComponents<Collider>())
            held = held || (Solid(*c) && Inside(drawn, c->bounds(), {0.2f, 1e6f, 0.2f}));
        EXPECT_TRUE(held) << n.path() << ", " << drawn.size().x << " x " << drawn.size().z
                          << " at body height, has no collider around it";
        return true;
      });
    EXPECT_GT(colliders, 5);
    EXPECT_GT(parts, 5);
    engine.Shutdown();
  }
}

struct Loaded {
  Engine engine;
  SceneManager scenes{engine, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
  Scene* scene = nullptr;
  explicit Loaded(const char* place) {
    scene = scenes.LoadSceneNow(place);
    engine.Step(1.0f / 60);
  }
  ~Loaded() { engine.Shutdown(); }
  float GroundAt(glm::vec3 p) const {
    const SceneNode* n = scene->FindByPath("Terrain");
    return n->transform().position().y + n->GetComponent<Terrain>()->SampleHeight(p);
  }
};

// The sign stands on posts from the ground, the walker meets it in front and
// behind, and from behind a plain board hides the canvas's mirrored face.
TEST(PlaceColliders, TheSignStandsOnPostsAndBlocksTheWalkerFromBothSides) {
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    Loaded p(place);
    ASSERT_NE(p.scene, nullptr);
    const SceneNode* sign = p.scene->FindByPath("Sign");
    ASSERT_NE(sign, nullptr);
    const glm::vec3 at = sign->transform().position();
    const float ground = p.GroundAt(at);
    for (float height : {0.5f, 1.5f, at.y - ground}) {
      for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 from{at.x + 0.7f, ground + height, at.z + side * 3};
        auto hit = Physics::Raycast(from, {0, 0, -side}, 6, kAllLayers, QueryTriggerInteraction::Ignore);
        EXPECT_TRUE(hit && std::abs(hit->point.z - at.z) < 0.3f)
            << "at " << height << " above the ground from " << (side < 0 ? "the front" : "behind");
      }
    }
    // Something drawn just behind the board covers it whole.
    bool backed = false;
    for (const auto& root : p.scene->roots())
      root->Visit(false, [&](const SceneNode& n) {
        if (const auto* r = n.GetComponent<MeshRenderer>()) {
          const Bounds b = MeshBounds(n, r->mesh);
          backed =
              backed || (b.min().z > at.z && b.min().z < at.z + 0.2f && b.min().x <= at.x - 1.5f &&
                         b.max().x >= at.x + 1.5f && b.min().y <= at.y - 0.8f && b.max().y >= at.y + 0.8f);
        }
        return true;
      });
    EXPECT_TRUE(backed) << "the back of the sign is a plain board";
  }
}

// From the start point the gaze towards the nearest tree of the forest stops at it.
TEST(PlaceColliders, TheGazeStopsAtTheNearestForestTree) {
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    Loaded p(place);
    ASSERT_NE(p.scene, nullptr);
    const SceneNode* camera = p.engine.FindWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    const glm::vec3 eye = camera->transform().position();
    const SceneNode* node = p.scene->FindByPath("Terrain");
    const Terrain* terrain = node->GetComponent<Terrain>();
    ASSERT_FALSE(terrain->treeInstances.empty());
    glm::vec3 nearest(1e9f);
    for (const TreeInstance& tree : terrain->treeInstances) {
      const glm::vec3 at = node->transform().position() + tree.position;
      if (glm::length(glm::vec2(at.x - eye.x, at.z - eye.z)) <
          glm::length(glm::vec2(nearest.x - eye.x, nearest.z - eye.z)))
        nearest = at;
    }
    const glm::vec3 aim = nearest + glm::vec3(0, 1, 0);
    const float distance = glm::length(aim - eye);
    auto hit = Physics::Raycast(eye, glm::normalize(aim - eye), 1000);
    ASSERT_TRUE(hit) << "the tree " << distance << " away";
    EXPECT_LT(hit->distance, distance) << "the tree " << distance << " away";
    EXPECT_GT(hit->distance, distance - 3);
  }
}

// Where the water is deeper than a wade, a solid collider fills it: the
// walker stops at the shore instead of walking along the bed.
TEST(PlaceColliders, DeepWaterCannotBeWalkedInto) {
  int deep = 0;
  for (const char* place : {"AutumnDemo2", "TropicalNature1", "QnQ"}) {
    SCOPED_TRACE(place);
    Loaded p(place);
    ASSERT_NE(p.scene, nullptr);
    const SceneNode* water = p.scene->FindByPath("Water");
    ASSERT_NE(water, nullptr);
    const glm::vec3 centre = water->transform().position();
    const glm::vec3 half = water->transform().lossyScale() * 5.0f;
    const SceneNode* terrain = p.scene->FindByPath("Terrain");
    const glm::vec3 corner = terrain->transform().position();
    const glm::vec3 size = terrain->GetComponent<Terrain>()->size;
    // Over the terrain: beyond it the walker is held by the walls of its bounds.
    for (float x = std::max(centre.x - half.x, corner.x); x < std::min(centre.x + half.x, corner.x + size.x);
         x += 3)
      for (float z = std::max(centre.z - half.z, corner.z);
           z < std::min(centre.z + half.z, corner.z + size.z); z += 3) {
        const glm::vec3 at{x, centre.y, z};
        if (p.GroundAt(at) > centre.y - 1.2f) continue;  // a wade, or dry
        ++deep;
        EXPECT_TRUE(Physics::CheckSphere(at + glm::vec3(0, 1, 0), 0.1f, kAllLayers))
            << "deep water at " << x << ", " << z << " is open to the walker";
      }
  }
  EXPECT_GT(deep, 100);
}

// The boat rocks where it lies, on the lake, however long the place is open.
TEST(PlaceColliders, TheBoatStaysOnTheLake) {
  Loaded p("AutumnDemo2");
  ASSERT_NE(p.scene, nullptr);
  SceneNode* boat = p.scene->FindByPath("Boat");
  ASSERT_NE(boat, nullptr);
  const float level = p.scene->FindByPath("Water")->transform().position().y;
  const glm::vec3 start = boat->transform().position();
  for (int i = 0; i < 2000; ++i) p.engine.Step(0.25f);  // 500 s
  const glm::vec3 end = boat->transform().position();
  EXPECT_LT(glm::length(glm::vec2(end.x - start.x, end.z - start.z)), 1.0f);
  const SceneNode* hull = p.scene->FindByPath("Boat/Hull");
  const Bounds b = MeshBounds(*hull, PrimitiveMesh::Box);
  EXPECT_LT(b.min().y, level) << "the hull sits in the water";
  EXPECT_GT(b.max().y, level);
  for (float dx : {-1.0f, 1.0f})
    for (float dz : {-1.0f, 1.0f})
      EXPECT_LT(p.GroundAt(b.center + glm::vec3(dx, 0, dz) * b.extents), b.min().y - 0.5f)
          << "over open water";
}

}  // namespace
}  // namespace solvane
