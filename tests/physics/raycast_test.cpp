/*
 * Checks ray casts, sphere checks, layer masks, screen rays and debug lines against scenes small
 * enough to work out by hand. Most tests line colliders up along z and cast from the origin, so
 * the expected distance is the z of the near face. Switching a collider on or off shows in the
 * next query, while a move made after the frame's synchronisation waits for the next frame,
 * SyncTransforms or autoSyncTransforms. That setting and queriesHitTriggers are global, so a test
 * that changes one puts it back.
 */
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"
#include "platform/physics/debug_lines.h"

namespace solvane::test {

namespace {

// Takes the hits by value, so sorting leaves the caller's list in the order the query gave.
// Sorting by distance lets a test compare names without relying on that order.
std::vector<std::string> Names(std::vector<RaycastHit> hits, bool sort) {
  if (sort)
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.node->name());
  return out;
}

}  // namespace

using Raycasts = PhysicsTest;

TEST_F(Raycasts, FirstHitIsTheNearestAndAllHitsListEveryColliderOnce) {
  // Created far to near, so the query's own order need not be the distance order.
  auto& zone = Box("Zone", {0, 0, 30}, {4, 4, 1});
  zone.node().SetTag("DistanceView");
  zone.isTrigger = true;
  Box("Wall", {0, 0, 20}, {10, 10, 1});
  Node("Pillar", {0, 0, 10}).AddComponent<CapsuleCollider>()->radius = 0.5f;
  Sphere("Ball", {0, 0, 5}, 1.0f, false);

  auto first = Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->node->name(), "Ball");
  // The ball's centre is at 5 and its radius is 1, so the near surface is at 4. The normal points
  // back towards the ray's origin.
  EXPECT_NEAR(first->distance, 4.0f, 1e-2f);
  EXPECT_NEAR(first->point.z, 4.0f, 1e-2f);
  EXPECT_NEAR(first->normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(first->collider, first->node->GetComponent<SphereCollider>());

  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  // The trigger zone counts as well, since a ray cast with default arguments includes triggers.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(Names(all, true), (std::vector<std::string>{"Ball", "Pillar", "Wall", "Zone"}));
  auto tagged =
      std::find_if(all.begin(), all.end(), [](auto& h) { return h.node->CompareTag("DistanceView"); });
  ASSERT_NE(tagged, all.end()) << "a zone behind an untagged wall is still on the list";
  EXPECT_NEAR(tagged->distance, 29.5f, 1e-2f);

  // Sizes set after the collider was added are the sizes it has.
  auto offCentre = Physics::RaycastAll({4.5f, 0, 0}, {0, 0, 1});
  // At x = 4.5 the ray is outside the zone, which reaches 2 to each side, and inside the wall,
  // which reaches 5.
  ASSERT_EQ(offCentre.size(), 1u);
  EXPECT_EQ(offCentre[0].node->name(), "Wall");
}

TEST_F(Raycasts, LengthLimitsDirectionAndOrigin) {
  Box("Far", {0, 0, 4000});
  Box("Near", {0, 0, 10});
  Box("Around", {0, 0, 0}, {2, 2, 2});

  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 2u)
      << "a collider holding the origin is not hit; an unlimited ray reaches the far one";
  // The near box's face is at 9.5, so a limit of 9.0 falls short and 9.6 reaches it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 9.0f));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 9.6f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "no direction, no hit";
  // The direction is normalised before use, so the distance is in world units: from z = 2 to the
  // face at 9.5 is 7.5, whatever the vector's length of 7.
  auto unnormalised = Physics::Raycast({0, 0, 2}, {0, 0, 7});
  ASSERT_TRUE(unnormalised);
  EXPECT_NEAR(unnormalised->distance, 7.5f, 1e-2f);
  // The face of the surrounding box is at z = 1, one unit behind the origin and so beyond a limit
  // of 0.5.
  EXPECT_FALSE(Physics::Raycast({0, 0, 2}, {0, 0, -1}, 0.5f));
  auto back = Physics::Raycast({0, 0, 2}, {0, 0, -1});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->node->name(), "Around");
}

TEST_F(Raycasts, GazeFromInsideThePlayerCapsuleSeesPastIt) {
  SceneNode& player = Node("PlayerCapsule", {0, 0, 0});
  auto* cc = player.AddComponent<CharacterController>();
  cc->center = {0, 1, 0};
  auto& icon = Box("Icon", {0, 1.4f, 3}, {1, 1, 0.1f});
  icon.node().SetTag("MovementIcon");
  // The ray starts inside the controller's capsule, and a collider that holds the origin is not
  // hit, so the icon is the first thing seen.
  auto gaze = Physics::Raycast(Ray{{0, 1.375f, 0}, {0, 0, 1}});
  ASSERT_TRUE(gaze);
  EXPECT_TRUE(gaze->node->CompareTag("MovementIcon"));
  auto fromOutside = Physics::Raycast({0, 1, -5}, {0, 0, 1});
  ASSERT_TRUE(fromOutside);
  EXPECT_EQ(fromOutside->collider, cc);
  // From outside, the same capsule is solid to rays: 5 units to its axis less a radius of 0.5.
  EXPECT_NEAR(fromOutside->distance, 4.5f, 1e-2f);
}

TEST_F(Raycasts, LayerMasksAndTriggerInteraction) {
  auto& ignored = Box("Ignored", {0, 0, 5});
  ignored.node().SetLayer(kIgnoreRaycastLayer);
  auto& water = Box("Water", {0, 0, 10});
  water.node().SetLayer(PhysicsLayers::NameToLayer("Water"));
  auto& trigger = Box("Trigger", {0, 0, 15});
  trigger.isTrigger = true;
  Box("Plain", {0, 0, 20});

  // Each row gives its expected names nearest first, to match the sorted output of Names. Bit n of
  // the mask admits layer n, so 1 << 4 leaves the water alone and a mask of 0 admits nothing.
  struct Case {
    int mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      {kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, {"Water", "Trigger", "Plain"}},
      {kAllLayers, QueryTriggerInteraction::UseGlobal, {"Ignored", "Water", "Trigger", "Plain"}},
      {kAllLayers, QueryTriggerInteraction::Ignore, {"Ignored", "Water", "Plain"}},
      {1 << 4, QueryTriggerInteraction::Collide, {"Water"}},
      {~(1 << 4) & kDefaultRaycastLayers, QueryTriggerInteraction::Collide, {"Trigger", "Plain"}},
      {0, QueryTriggerInteraction::Collide, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, INFINITY, c.mask, c.triggers), true), c.hits)
        << "mask " << c.mask;
  }
  // The layer is left out of the default mask only; a mask that names it still finds its
  // colliders.
  auto first = Physics::Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, 1 << kIgnoreRaycastLayer);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->node->name(), "Ignored");

  // Queries that use the global setting now skip triggers. The ignored box stays out too, because
  // the default mask still applies.
  Physics::queriesHitTriggers = false;
  EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}), true),
            (std::vector<std::string>{"Water", "Plain"}));
  // EXPECT carries on after a failure, so this line is still reached and later tests start with
  // triggers included.
  Physics::queriesHitTriggers = true;
}

TEST_F(Raycasts, SwitchedOffColliderIsPassedThroughUntilSwitchedOn) {
  auto& zone = Box("Zone", {0, 0, 5});
  // Gives the ray something to hit while the zone is off, which the lambda needs because it reads
  // the hit directly.
  Box("Behind", {0, 0, 10});
  auto name = [] { return Physics::Raycast({0, 0, 0}, {0, 0, 1})->node->name(); };
  EXPECT_EQ(name(), "Zone");
  zone.SetEnabled(false);
  EXPECT_EQ(name(), "Behind");
  // Running frames must not bring a switched-off collider back into the world.
  Frames(3);
  EXPECT_EQ(name(), "Behind");
  zone.SetEnabled(true);
  EXPECT_EQ(name(), "Zone");
  zone.node().SetActive(false);
  EXPECT_EQ(name(), "Behind");
  zone.node().SetActive(true);
  EXPECT_EQ(name(), "Zone");
}

TEST_F(Raycasts, CollidersFollowTheirNodes) {
  auto& box = Box("Mover", {0, 0, 5});
  box.center = {0, 0, 1};  // in the node's frame, scaled with it
  box.node().transform().SetLocalScale({2, 2, 2});
  Frames(1);
  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The scale of 2 applies to the offset and the size: the centre is at 5 + 2 = 7 and the half
  // depth is 1, so the face is at 6.
  EXPECT_NEAR(hit->distance, 6.0f, 1e-2f);

  box.node().transform().SetPosition({0, 0, 20});
  Frames(1);
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 21.0f, 1e-2f);
  box.node().transform().SetPosition({0, 0, 30});
  Physics::SyncTransforms();
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 31.0f, 1e-2f);
  box.node().transform().SetPosition({0, 0, 40});
  // The node is already at 40, but this frame's synchronisation is done, so the ray still meets
  // the box where it was at 30.
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 31.0f, 1e-2f)
      << "synchronised once per frame";
  Physics::autoSyncTransforms = true;
  // With automatic synchronisation the pending move is picked up by the query itself: 40 + 2 - 1 =
  // 41.
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 41.0f, 1e-2f);
  Physics::autoSyncTransforms = false;
  box.node().transform().SetPosition({0, 0, 30});
  Physics::SyncTransforms();
  EXPECT_NEAR(box.bounds().center.z, 32.0f, 1e-3f);
  EXPECT_NEAR(box.bounds().extents.x, 1.0f, 1e-3f);

  // A copy made at run time is placed where it was put, even before a step.
  SceneNode* copy = engine.Instantiate(box.node());
  copy->transform().SetPosition({0, 0, 8});
  // The copy stands nearer than the original, so the first hit shows which of the two the ray
  // found.
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->node, copy);
  engine.Destroy(*copy);
  Frames(1);
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->node, &box.node());

  // Rotation turns the box with its node.
  box.node().transform().SetPosition({0, 0, 10});
  box.node().transform().SetLocalScale({1, 1, 1});
  box.center = {0, 0, 0};
  box.size = {1, 1, 4};
  box.node().transform().SetEulerAngles({0, 90, 0});
  Frames(1);
  // Unturned, the 4-deep box would have its face at 8. Turned by 90 degrees it shows its 1-wide
  // side, so the face is at 9.5.
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 9.5f, 1e-2f);
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->normal.z, -1.0f, 1e-3f);
}

TEST_F(Raycasts, TerrainIsHitAtItsSurface) {
  auto* terrain = Node("Terrain", {0, 0, 0}).AddComponent<TerrainCollider>();
  terrain->size = {100, 10, 100};
  // Rising along x from 0 to 5 units.
  std::vector<float> h(11 * 11);
  for (int z = 0; z < 11; ++z)
    for (int x = 0; x < 11; ++x) h[size_t(z) * 11 + x] = 0.05f * float(x);
  ASSERT_TRUE(terrain->SetHeights(11, h));
  // The number of heights must be the resolution squared, here 121. A refused call leaves the
  // earlier heights in place, as the rays below confirm.
  EXPECT_FALSE(terrain->SetHeights(11, std::vector<float>(5)));
  Frames(1);
  // Samples are 10 units apart, so these places lie between them and test interpolation. At x = 35
  // the height is 0.175 of 10, or 1.75.
  for (float x : {5.0f, 35.0f, 72.5f}) {
    auto hit = Physics::Raycast({x, 50, 40}, {0, -1, 0});
    ASSERT_TRUE(hit) << x;
    EXPECT_EQ(hit->collider, terrain);
    EXPECT_NEAR(hit->point.y, x * 0.05f, 1e-2f);
    EXPECT_NEAR(terrain->SampleHeight({x, 0, 40}), x * 0.05f, 1e-4f);
    EXPECT_GT(hit->normal.y, 0.99f);
  }
  EXPECT_EQ(Physics::RaycastAll({50, 50, 50}, {0, -1, 0}).size(), 1u) << "one hit per collider";
  EXPECT_FALSE(Physics::Raycast({150, 50, 40}, {0, -1, 0}));
}

TEST_F(Raycasts, ScreenCentreRayIsTheCameraForward) {
  SceneNode& cam = Node("Camera", {1, 2, 3});
  cam.transform().SetEulerAngles({0, 90, 0});
  Ray centre = ScreenPointToRay(cam.transform(), 60, {800, 600}, {400, 300});
  EXPECT_EQ(centre.origin, glm::vec3(1, 2, 3));
  EXPECT_NEAR(glm::distance(centre.direction, cam.transform().forward()), 0.0f, 1e-5f);
  Ray top = ScreenPointToRay(cam.transform(), 60, {800, 600}, {400, 600});
  // Screen y grows upwards, so 600 is the top edge. Its ray leaves the centre by half of the 60
  // degree vertical field of view.
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, centre.direction))), 30.0f, 1e-3f);
  EXPECT_GT(top.direction.y, 0);
  Ray right = ScreenPointToRay(cam.transform(), 60, {800, 600}, {800, 300});
  EXPECT_LT(right.direction.z, 0) << "screen right is the camera's right (-z when facing +x)";
}

TEST_F(Raycasts, DebugLinesLastOneFrame) {
  DebugDraw::Line({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
  DebugDraw::Ray({0, 0, 0}, {0, 0, 100}, {0, 1, 0, 1});
  ASSERT_EQ(DebugDraw::Lines().size(), 2u);
  // Lines are kept in the order they were drawn, so index 1 is the ray.
  EXPECT_EQ(DebugDraw::Lines()[1].to, glm::vec3(0, 0, 100));
  EXPECT_EQ(DebugDraw::Lines()[1].color, glm::vec4(0, 1, 0, 1));
  engine.Step(0.02f);
  EXPECT_TRUE(DebugDraw::Lines().empty());
}

TEST_F(Raycasts, SphereCheckOnAndOffTheGround) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto& coin = Sphere("Coin", {5, 1, 0}, 0.5f, true);
  auto& mine = Box("Mine", {-5, 0.5f, 0});
  mine.node().SetLayer(8);
  struct Case {
    glm::vec3 at;
    float radius;
    int mask;
    bool expected;
  };
  // The ground's top is at 0 and the mine's at 1. A sphere of 0.28 at height 0.1 reaches down to
  // -0.18 and touches; at 0.5 it stops at 0.22.
  const Case cases[] = {
      {{0, 0.1f, 0}, 0.28f, kAllLayers, true},   // standing
      {{0, 0.5f, 0}, 0.28f, kAllLayers, false},  // in the air
      {{5, 1, 0}, 0.3f, kAllLayers, false},      // inside a trigger only
      {{0, 0.1f, 0}, 0.28f, 1 << 8, false},      // ground not in the mask
      {{-5, 1.2f, 0}, 0.28f, 1 << 8, true},      // on top of the mine
      {{-5, 1.2f, 0}, 0.28f, ~(1 << 8), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Physics::CheckSphere(c.at, c.radius, c.mask), c.expected) << c.at.x << " " << c.at.y;
  // A sphere check leaves triggers out by default, unlike a ray cast, so the coin has to be asked
  // for.
  EXPECT_TRUE(Physics::CheckSphere({5, 1, 0}, 0.3f, kAllLayers, QueryTriggerInteraction::Collide));
  coin.SetEnabled(false);
  EXPECT_FALSE(Physics::CheckSphere({5, 1, 0}, 0.3f, kAllLayers, QueryTriggerInteraction::Collide));
}

TEST(PhysicsLayerNames, BuiltInAndFreeLayers) {
  EXPECT_EQ(PhysicsLayers::LayerToName(0), "Default");
  EXPECT_EQ(PhysicsLayers::LayerToName(2), "Ignore Raycast");
  EXPECT_EQ(PhysicsLayers::NameToLayer("UI"), 5);
  EXPECT_EQ(PhysicsLayers::NameToLayer("Nope"), -1);
  // Layer 4 has a built-in name, which can't be replaced, while 9 is free to name.
  EXPECT_FALSE(PhysicsLayers::SetLayerName(4, "Lava"));
  EXPECT_TRUE(PhysicsLayers::SetLayerName(9, "Enemy"));
  EXPECT_EQ(PhysicsLayers::NameToLayer("Enemy"), 9);
  // An index beyond the 32 layers gives an empty name, as an unknown name gives -1 above.
  EXPECT_EQ(PhysicsLayers::LayerToName(40), "");
  EXPECT_TRUE(PhysicsLayers::InMask(9, 1 << 9));
  EXPECT_FALSE(PhysicsLayers::InMask(2, kDefaultRaycastLayers));
  EXPECT_TRUE(PhysicsLayers::InMask(31, kAllLayers));
}

}  // namespace solvane::test

namespace solvane::test {

TEST(PhysicsEngines, EachEngineHasItsOwnWorld) {
  Engine first;
  Scene& a = first.CreateScene("A", 0);
  SceneNode* wall = first.CreateNode("Wall", &a);
  wall->transform().SetPosition({0, 0, 5});
  auto* box = wall->AddComponent<BoxCollider>();
  {
    Engine second;  // now the current one
    Scene& b = second.CreateScene("B", 0);
    second.CreateNode("Far", &b)->AddComponent<BoxCollider>()->center = {0, 0, 50};
    // Static queries go to the current engine's world. The first engine's wall would be hit at
    // 4.5, so 49.5 shows that it is not seen here.
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 49.5f, 1e-2f);
  }
  // The second engine is gone by now, so switching the box off and on must act on the first
  // engine's world, and the query below must reach that world again.
  box->SetEnabled(false);
  box->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace solvane::test
