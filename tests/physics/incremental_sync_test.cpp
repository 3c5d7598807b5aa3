// The physics synchronises only what changed: a step or a query over a scene
// of still colliders describes none of them; a move, a change, a disable, a
// destroy or a reparenting is seen by the next frame and costs one collider.

#include <gtest/gtest.h>

#include "physics/physics_fixture.h"

namespace solvane::test {
namespace {

class IncrementalSync : public PhysicsTest {
 protected:
  void SetUp() override {
    // A row of 200 posts along x, each a unit box, one unit apart.
    for (int i = 0; i < 200; ++i) posts.push_back(&Box("Post", {float(i) * 2, 0, 10}));
    Frames(1);
  }
  // Colliders brought to their nodes during `frames` frames, each with a ray cast.
  uint64_t SyncedOver(int frames) {
    const uint64_t before = Physics::synchronisedCount();
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      Physics::Raycast({0, 0, 0}, {0, 0, 1});
    }
    return Physics::synchronisedCount() - before;
  }
  std::optional<float> DistanceAt(float x) {
    auto hit = Physics::Raycast({x, 0, 0}, {0, 0, 1});
    return hit ? std::optional<float>(hit->distance) : std::nullopt;
  }
  std::vector<BoxCollider*> posts;
};

TEST_F(IncrementalSync, StillCollidersAreNotSynchronisedAndChangesAreSeenByTheNextFrame) {
  EXPECT_EQ(SyncedOver(10), 0u) << "nothing moved";

  // A move: seen at the next frame, one collider synchronised.
  posts[5]->transform().SetPosition({10, 0, 20});
  const uint64_t before = Physics::synchronisedCount();
  Frames(1);
  EXPECT_EQ(Physics::synchronisedCount() - before, 1u);
  ASSERT_TRUE(DistanceAt(10));
  EXPECT_NEAR(*DistanceAt(10), 19.5f, 1e-2f);

  // A parent that moves carries its children's colliders with it.
  SceneNode& group = Node("Group", {0, 0, 0});
  posts[7]->node().SetParent(&group, true);
  group.transform().SetPosition({0, 0, 5});
  Frames(1);
  EXPECT_NEAR(*DistanceAt(14), 14.5f, 1e-2f);

  // A field changed by code on a still collider, announced.
  posts[9]->size = {1, 1, 6};
  posts[9]->MarkChanged();
  Frames(1);
  EXPECT_NEAR(*DistanceAt(18), 7.0f, 1e-2f);

  // A disable and an enable, a destroy.
  posts[3]->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(DistanceAt(6));
  posts[3]->SetEnabled(true);
  Frames(1);
  EXPECT_NEAR(*DistanceAt(6), 9.5f, 1e-2f);
  engine.Destroy(posts[4]->node());
  Frames(1);
  EXPECT_FALSE(DistanceAt(8));

  EXPECT_EQ(SyncedOver(10), 0u) << "still again";
}

TEST_F(IncrementalSync, FieldsSetByNameOnStillCollidersAreSeenByTheNextFrame) {
  // Each collider stands 10 units down the z ray from the origin at its x; a
  // field is set through the type's table, as scene data and play scripts set it.
  auto* sphere = Node("Ball", {-10, 0, 10}).AddComponent<SphereCollider>();
  auto* capsule = Node("Pill", {-20, 0, 10}).AddComponent<CapsuleCollider>();
  auto* terrain = Node("Ground", {-40, 0, -10}).AddComponent<TerrainCollider>();
  terrain->size = {20, 10, 20};
  ASSERT_TRUE(terrain->SetHeights(2, {0, 0, 0, 0}));
  BoxCollider* trigger = posts[11];
  trigger->isTrigger = true;
  trigger->MarkChanged();
  Frames(1);
  struct Case {
    const char* label;
    Component* collider;
    const char* field;
    Json value;
    glm::vec3 from;  // the ray, down +z (or -y for the terrain)
    float before, after;
  };
  const Case cases[] = {
      {"box size", posts[9], "size", Json::array({1, 1, 6}), {18, 0, 0}, 9.5f, 7.0f},
      {"box centre", posts[10], "center", Json::array({0, 0, -2}), {20, 0, 0}, 9.5f, 7.5f},
      {"sphere radius", sphere, "radius", 3, {-10, 0, 0}, 9.5f, 7.0f},
      {"capsule direction", capsule, "direction", 2, {-20, 0, 0}, 9.5f, 9.0f},
      {"trigger made solid", trigger, "isTrigger", false, {22, 0, 0}, -1, 9.5f},
      {"terrain heights", terrain, "heights", Json::array({0.5, 0.5, 0.5, 0.5}), {-30, 20, 0}, 20, 15},
  };
  const bool hitTriggers = Physics::queriesHitTriggers;
  Physics::queriesHitTriggers = false;
  for (const Case& c : cases) {
    const glm::vec3 dir = c.from.y > 0 ? glm::vec3(0, -1, 0) : glm::vec3(0, 0, 1);
    auto hit = Physics::Raycast(c.from, dir);
    if (c.before < 0) {
      EXPECT_FALSE(hit) << c.label;
    } else {
      ASSERT_TRUE(hit) << c.label;
      EXPECT_NEAR(hit->distance, c.before, 1e-2f) << c.label;
    }
    SimpleFieldContext ctx;
    ASSERT_TRUE(c.collider->GetType().FindField(c.field)->read(static_cast<void*>(c.collider), c.value, ctx))
        << c.label;
    Frames(1);
    hit = Physics::Raycast(c.from, dir);
    EXPECT_TRUE(hit) << c.label;
    if (hit) {
      EXPECT_NEAR(hit->distance, c.after, 1e-2f) << c.label;
    }
  }
  Physics::queriesHitTriggers = hitTriggers;
}

TEST_F(IncrementalSync, ABodyAddedRemovedOrReparentedCarriesTheRightColliders) {
  SceneNode& cart = Node("Cart", {100, 5, 0});
  auto* body = cart.AddComponent<Rigidbody>();
  body->isKinematic = true;
  BoxCollider* post = posts[0];
  post->node().SetParent(&cart, true);
  Frames(1);
  EXPECT_EQ(post->attachedRigidbody(), body) << "reparented under a body";
  cart.transform().SetPosition({100, 5, 30});
  Frames(1);
  EXPECT_NEAR(post->transform().position().z, 40, 1e-4f);
  body->SetEnabled(false);
  EXPECT_EQ(post->attachedRigidbody(), nullptr) << "a static obstacle again";
  body->SetEnabled(true);
  EXPECT_EQ(post->attachedRigidbody(), body);
  post->node().SetParent(nullptr, true);
  Frames(1);
  EXPECT_EQ(post->attachedRigidbody(), nullptr) << "taken out from under the body";
}

}  // namespace
}  // namespace solvane::test
