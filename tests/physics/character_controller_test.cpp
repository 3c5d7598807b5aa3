/*
 * Drives capsule-shaped controllers through small scenes of boxes, triggers, terrain and other
 * controllers, and checks where they end up. Walk passes a displacement to Move, which adds no
 * gravity of its own, while the SimpleMove loops pass a velocity and fall by themselves. In both,
 * the engine steps before the controller moves. Expected positions come from the capsule's radius
 * and skin width, so a change to those helper values changes the numbers.
 */
#include <cmath>

#include "physics_fixture.h"

namespace solvane::test {

class Controller : public PhysicsTest {
 protected:
  // With the centre at 1 and a height of 2, the capsule's lowest point is at the node's own
  // position, so Position().y reads as the height of the feet.
  CharacterController& Capsule(const glm::vec3& at) {
    auto* cc = Node("PlayerCapsule", at).AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->radius = 0.5f;
    cc->height = 2.0f;
    cc->skinWidth = 0.02f;
    return *cc;
  }
  // One move per frame of kStep, like a controller driven from an each-frame hook.
  void Walk(CharacterController& cc, const glm::vec3& velocity, int frames, int* groundedFrames = nullptr) {
    // isGrounded is read after the move, so it describes that frame's move. The counter is added
    // to, not reset, so the caller sets its starting value.
    for (int i = 0; i < frames; ++i) {
      engine.Step(kStep);
      cc.Move(velocity * kStep);
      if (groundedFrames && cc.isGrounded()) ++*groundedFrames;
    }
  }
  glm::vec3 Position(const CharacterController& cc) const { return cc.transform().position(); }
};

TEST_F(Controller, MovesExactlyInOpenSpace) {
  CharacterController& cc = Capsule({3, 10, -2});
  Box("FarAway", {100, 0, 100});
  // 50 frames of 0.02 s at 4 units per second make 4 units, from z = -2 to 2. Height must stay at
  // 10 because Move applies just what it is given.
  Walk(cc, {0, 0, 4}, 50);
  EXPECT_NEAR(Position(cc).z, 2.0f, 1e-4f);
  EXPECT_NEAR(Position(cc).x, 3.0f, 1e-6f);
  EXPECT_NEAR(Position(cc).y, 10.0f, 1e-6f);
  EXPECT_NEAR(glm::length(cc.velocity()), 4.0f, 1e-3f);
  EXPECT_FALSE(cc.isGrounded());
}

TEST_F(Controller, StopsAtAWallAndSlidesAlongIt) {
  Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
  Box("Wall", {5.5f, 2, 0}, {1, 4, 100});  // face at x = 5
  CharacterController& cc = Capsule({0, 0, 0});
  // The downward part keeps the capsule pressed to the ground. 100 frames ask for 8 units along x,
  // well past the wall, so the end position is set by the contact.
  Walk(cc, {4, -2, 0}, 100);
  EXPECT_NEAR(Position(cc).x, 5.0f - 0.5f - cc.skinWidth, 1e-2f);
  EXPECT_NEAR(Position(cc).z, 0.0f, 1e-4f);
  // The reported velocity is the motion achieved, not the 4 units per second asked for.
  EXPECT_NEAR(cc.velocity().x, 0.0f, 1e-2f);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_TRUE(cc.collisionFlags() & kCollidedSides);

  // Into the wall at 45 degrees: the part along the wall survives in full.
  float z0 = Position(cc).z;
  Walk(cc, {3, -2, 3}, 50);
  EXPECT_NEAR(Position(cc).x, 5.0f - 0.5f - cc.skinWidth, 1e-2f);
  EXPECT_NEAR(Position(cc).z - z0, 3.0f, 0.05f);
  EXPECT_NEAR(Position(cc).y, cc.skinWidth, 5e-3f) << "rests on the ground";
}

TEST_F(Controller, WalksUpAGentleTerrainSlopeAndStaysGrounded) {
  auto* terrain = Node("Terrain", {0, 0, 0}).AddComponent<TerrainCollider>();
  terrain->size = {100, 20, 100};
  std::vector<float> h(21 * 21);
  // About 11 degrees, rising along z.
  for (int z = 0; z < 21; ++z)
    for (int x = 0; x < 21; ++x) h[size_t(z) * 21 + x] = float(z) / 20.0f;
  // Heights are fractions of size.y: the last row is 1.0, so the ground rises 20 units over 100.
  terrain->SetHeights(21, h);
  CharacterController& cc = Capsule({50, 3, 10});
  cc.slopeLimit = 45;
  int grounded = 0;
  for (int i = 0; i < 250; ++i) {
    engine.Step(kStep);
    cc.SimpleMove({0, 0, 4});
    // The first 50 moves are left for the drop from y = 3 to the ground at y = 2, which leaves 200
    // to count.
    if (i >= 50 && cc.isGrounded()) ++grounded;
  }
  EXPECT_EQ(grounded, 200) << "grounded on every move once it has landed";
  glm::vec3 p = Position(cc);
  EXPECT_GT(p.z, 10 + 4 * 5 * 0.95f) << "most of the speed is kept on the slope";
  // On the slope the capsule's lowest point touches the surface a little downhill of its centre.
  EXPECT_NEAR(p.y, terrain->SampleHeight(p), 0.2f);
  EXPECT_GT(p.y, terrain->SampleHeight(p) - 0.01f);
}

TEST_F(Controller, DoesNotClimbSlopesBeyondItsLimit) {
  auto* terrain = Node("Terrain", {0, 0, 0}).AddComponent<TerrainCollider>();
  terrain->size = {20, 40, 20};
  // Flat for z < 5, then a 60 degree rise.
  std::vector<float> h(21 * 21);
  // Samples lie one unit apart, and dividing by size.y (40) cancels the terrain's scaling, so each
  // row past z = 5 rises tan 60, about 1.73 units.
  for (int z = 0; z < 21; ++z)
    for (int x = 0; x < 21; ++x)
      h[size_t(z) * 21 + x] = z <= 5 ? 0.0f : float(z - 5) * std::tan(glm::radians(60.0f)) / 40.0f;
  terrain->SetHeights(21, h);
  CharacterController& cc = Capsule({10, 0.5f, 1});
  for (int i = 0; i < 150; ++i) {
    engine.Step(kStep);
    cc.SimpleMove({0, 0, 4});
  }
  EXPECT_LT(Position(cc).y, 0.6f);
  EXPECT_LT(Position(cc).z, 5.5f);
}

TEST_F(Controller, StepsUpLowLedgesButNotHighOnes) {
  Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
  Box("Kerb", {0, 0.1f, 5.5f}, {4, 0.2f, 1});    // 0.2 high, below the step offset
  Box("Crate", {10, 0.3f, 5.5f}, {4, 0.6f, 1});  // 0.6 high
  CharacterController& low = Capsule({0, 0.02f, 0});
  CharacterController& high = Capsule({10, 0.02f, 0});
  for (int i = 0; i < 100; ++i) {
    engine.Step(kStep);
    low.SimpleMove({0, 0, 4});
    high.SimpleMove({0, 0, 4});
  }
  // The kerb spans z = 5 to 6, so passing 6 means it was crossed, not just mounted.
  EXPECT_GT(Position(low).z, 6.0f);
  EXPECT_NEAR(Position(low).y, low.skinWidth, 5e-2f) << "back on the ground beyond the kerb";
  EXPECT_NEAR(Position(high).z, 5.0f - 0.5f - high.skinWidth, 1e-2f);
}

TEST_F(Controller, OtherControllersBlockButTriggersDoNot) {
  Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
  Sphere("Coin", {0, 1, 3}, 0.5f, true);
  CharacterController& a = Capsule({0, 0, 0});
  CharacterController& b = Capsule({0, 0, 6});
  Walk(a, {0, -1, 4}, 100);
  // Two radii of 0.5 and one skin width keep the centres 1.02 apart, so a stops at 4.98. On its
  // way it passes through the coin at z = 3.
  EXPECT_NEAR(Position(a).z, 6.0f - 1.0f - a.skinWidth, 1e-2f);
  EXPECT_EQ(Position(b).z, 6.0f);
}

TEST_F(Controller, FallsWithGravityAndLandsOnTheGround) {
  Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
  CharacterController& cc = Capsule({0, 5, 0});
  for (int i = 0; i < 100; ++i) {
    engine.Step(kStep);
    cc.SimpleMove({0, 0, 0});
  }
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(Position(cc).y, cc.skinWidth, 5e-3f);
  EXPECT_TRUE(Physics::CheckSphere(Position(cc) - glm::vec3(0, 0.14f, 0), 0.28f, 1));
}

TEST_F(Controller, PushedOutOfAColliderThatAppearsAroundIt) {
  CharacterController& cc = Capsule({0, 0, 0});
  Box("Slab", {0, -0.4f, 0}, {4, 1, 4});  // top face at 0.1: the capsule sinks 0.1 into it
  // The move is zero, so the rise to 0.1 comes from resolving the overlap alone.
  Walk(cc, {0, 0, 0}, 1);
  EXPECT_NEAR(Position(cc).y, 0.1f, 1e-2f);
}

}  // namespace solvane::test
