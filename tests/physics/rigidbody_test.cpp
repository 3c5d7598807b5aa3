/*
 * Runs rigid bodies through fixed steps of 0.02 s and checks their motion against simple
 * arithmetic: falling and resting, velocities and forces, MovePosition, copies, and many colliders
 * added at once. Fifty frames are one second, so a speed reads directly as a distance. Resting
 * heights allow a few hundredths, since contacts settle near the surface rather than exactly on
 * it.
 */
#include "physics_fixture.h"

namespace solvane::test {

using Bodies = PhysicsTest;

TEST_F(Bodies, DynamicBodyFallsAndComesToRestOnTheGround) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  SceneNode& crate = Node("Crate", {0, 3, 0});
  crate.AddComponent<BoxCollider>();
  auto* body = crate.AddComponent<Rigidbody>();
  body->mass = 2;
  // Ten frames are 0.2 s, so the crate is caught while still falling.
  Frames(10);
  EXPECT_LT(body->velocity.y, -1.5f);
  EXPECT_LT(crate.transform().position().y, 3.0f);
  Frames(200);
  // A unit box centred on its node rests with the node half a unit above the ground, which puts
  // its top at 1.0 for the ray below.
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(body->velocity), 0.0f, 0.05f);
  auto hit = Physics::Raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, &crate) << "rays see the body's collider where the body is";
  EXPECT_NEAR(hit->point.y, 1.0f, 0.06f);
}

TEST_F(Bodies, VelocityAndForcesWithoutGravity) {
  SceneNode& n = Node("Puck", {0, 0, 0});
  n.AddComponent<SphereCollider>()->radius = 0.2f;
  auto* body = n.AddComponent<Rigidbody>();
  body->useGravity = false;
  body->velocity = {0, 0, 40};
  Frames(50);
  EXPECT_NEAR(n.transform().position().z, 40.0f, 1e-2f);
  EXPECT_NEAR(body->velocity.z, 40.0f, 1e-3f);
  body->velocity = {0, 0, 0};
  // VelocityChange adds straight to the velocity, whatever the mass, so one second at 1 unit per
  // second gives x = 1.
  body->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  Frames(50);
  EXPECT_NEAR(n.transform().position().x, 1.0f, 1e-2f);
  // A force of mass x 1 over one second adds 1 unit per second.
  body->velocity = {0, 0, 0};
  // A force acts for one step, so it is given again before each: 50 x 0.02 s x 1 = 1. A force that
  // lingered would add up to more.
  for (int i = 0; i < 50; ++i) {
    body->AddForce({0, 1, 0});
    engine.Step(kStep);
  }
  EXPECT_NEAR(body->velocity.y, 1.0f, 1e-3f);
}

TEST_F(Bodies, MovePositionPlacesTheBodyAtTheNextStep) {
  Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
  // A rigid-body walker: capsule, upright, pushed forward each step.
  SceneNode& walker = Node("Walker", {0, 0.02f, 0});
  auto* capsule = walker.AddComponent<CapsuleCollider>();
  capsule->center = {0, 1, 0};
  auto* body = walker.AddComponent<Rigidbody>();
  body->freezeRotation = true;
  // Lets the walker settle on the ground before it is pushed.
  Frames(20);
  for (int i = 0; i < 50; ++i) {
    // The target is worked out from the current position each time, 0.03 further on, so 50 steps
    // make 1.5 units.
    body->MovePosition(walker.transform().position() + glm::vec3(0, 0, 1.5f * kStep));
    engine.Step(kStep);
  }
  EXPECT_NEAR(walker.transform().position().z, 1.5f, 0.02f);
  EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.05f) << "stands on the ground";
  EXPECT_NEAR(glm::degrees(glm::angle(walker.transform().rotation())), 0.0f, 1e-3f);

  SceneNode& lift = Node("Lift", {5, 0, 0});
  lift.AddComponent<BoxCollider>();
  auto* kinematic = lift.AddComponent<Rigidbody>();
  kinematic->isKinematic = true;
  Frames(5);
  EXPECT_EQ(lift.transform().position(), glm::vec3(5, 0, 0)) << "no gravity for a kinematic body";
  kinematic->MovePosition({5, 2, 0});
  EXPECT_EQ(lift.transform().position(), glm::vec3(5, 0, 0)) << "not before the step";
  engine.Step(kStep);
  EXPECT_NEAR(lift.transform().position().y, 2.0f, 1e-5f);
  // A kinematic body's velocity comes from the move it made: 2 units in 0.02 s is 100 units per
  // second.
  EXPECT_NEAR(kinematic->velocity.y, 2.0f / kStep, 1e-2f);
}

TEST_F(Bodies, InstantiatedAndDestroyedBodiesComeAndGo) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  SceneNode& original = Node("Ball", {0, 100, 0});
  original.AddComponent<SphereCollider>();
  original.AddComponent<Rigidbody>();
  // The original is switched off so that it stays at y = 100 as a template while its copy falls.
  original.SetActive(false);
  SceneNode* a = engine.Instantiate(original, {2, 2, 0}, glm::quat(1, 0, 0, 0));
  a->SetActive(true);
  Frames(100);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(original.transform().position(), glm::vec3(0, 100, 0));
  engine.Destroy(*a);
  Frames(1);
  // Only the ground is left under the ray once the copy is destroyed.
  EXPECT_EQ(Physics::RaycastAll({2, 10, 0}, {0, -1, 0}).size(), 1u);
}

}  // namespace solvane::test

namespace solvane::test {

// A scene's still colliders arrive in bulk: each is found by a query before
// any frame, a body set down on the ground with them stays standing on it
// (its bounds hardly change, so only the ground's own search finds the pair),
// and a collider destroyed
// before it was ever synchronised leaves nothing behind.
TEST_F(Bodies, CollidersAddedInBulkAreSolidAtOnce) {
  std::vector<BoxCollider*> posts;
  // Twenty posts to a row, 3 units apart, with rows starting at z = 10 to stay clear of the crate.
  // Post 21 is at x = 3, z = 13.
  for (int i = 0; i < 300; ++i)
    posts.push_back(&Box("Post", {float(i % 20) * 3, 0.5f, float(i / 20) * 3 + 10}));
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  SceneNode& crate = Node("Crate", {0, 0.5f, 0});
  crate.AddComponent<BoxCollider>();
  crate.AddComponent<Rigidbody>();
  engine.Destroy(posts[21]->node());
  for (int i = 0; i < 300; ++i) {
    // Each ray starts 2 units before its post and meets the face at 1.5. The limit of 2 keeps it
    // from reaching the next row, so a missing post gives a miss.
    auto hit = Physics::Raycast({float(i % 20) * 3, 0.5f, float(i / 20) * 3 + 8}, {0, 0, 1}, 2.0f);
    if (i == 21) continue;
    ASSERT_TRUE(hit) << "post " << i;
    EXPECT_EQ(hit->node, &posts[i]->node()) << "post " << i;
  }
  // Looks every 5 frames over 150, so a slow sinking or a brief drop is noticed, not just the
  // final height.
  for (int i = 0; i < 30; ++i) {
    Frames(5);
    ASSERT_NEAR(crate.transform().position().y, 0.5f, 0.02f) << "frame " << i * 5;
  }
  // Post 21 is skipped in the loop above and checked here, after frames have run, with the same
  // ray.
  EXPECT_FALSE(Physics::Raycast({float(21 % 20) * 3, 0.5f, 3.0f + 8}, {0, 0, 1}, 2.0f));
}

}  // namespace solvane::test
