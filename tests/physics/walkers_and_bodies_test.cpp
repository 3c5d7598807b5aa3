// Character controllers and rigid bodies meet: bodies land on and bounce off a
// standing capsule, and a walking capsule pushes the dynamic bodies it walks
// into, light ones more than heavy ones, while kinematic bodies and static
// colliders stop it as walls do.

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace solvane::test {

class WalkersAndBodies : public PhysicsTest {
 protected:
  // A capsule standing on the ground: its axis runs from y 0.5 to 1.5 above `at`.
  CharacterController& Capsule(const glm::vec3& at, SceneNode* parent = nullptr) {
    SceneNode& n = Node("PlayerCapsule", at);
    if (parent) n.SetParent(parent, true);
    auto* cc = n.AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->radius = 0.5f;
    cc->height = 2.0f;
    cc->skinWidth = 0.02f;
    return *cc;
  }
  Rigidbody& Ball(const glm::vec3& at, const glm::vec3& velocity, bool gravity) {
    SceneNode& n = Node("Ball", at);
    n.AddComponent<SphereCollider>()->radius = 0.25f;
    auto* body = n.AddComponent<Rigidbody>();
    body->useGravity = gravity;
    body->velocity = velocity;
    return *body;
  }
  void Ground() { Box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }
};

// How far a point is from the capsule's axis segment.
float FromAxis(const glm::vec3& point, const glm::vec3& capsuleBase) {
  const float y = std::clamp(point.y, capsuleBase.y + 0.5f, capsuleBase.y + 1.5f);
  return glm::length(point - glm::vec3(capsuleBase.x, y, capsuleBase.z));
}

TEST_F(WalkersAndBodies, BodiesLandOnAndBounceOffAStandingCapsule) {
  struct Case {
    const char* what;
    glm::vec3 start, velocity;  // from the capsule's base
    bool gravity;
  };
  const Case cases[] = {
      {"dropped on its head", {0, 5, 0}, {0, 0, 0}, true},
      {"dropped on its shoulder", {0.3f, 5, 0}, {0, 0, 0}, true},
      {"thrown at its middle", {-4, 1, 0}, {8, 0, 0}, false},
      {"rolled at its feet", {0, 0.25f, 4}, {0, 0, -6}, true},
  };
  Ground();
  std::vector<CharacterController*> capsules;
  std::vector<Rigidbody*> balls;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const glm::vec3 base(float(k) * 10, 0, 0);  // side by side, far enough apart
    capsules.push_back(&Capsule(base));
    balls.push_back(&Ball(base + cases[k].start, cases[k].velocity, cases[k].gravity));
  }
  std::vector<float> closest(std::size(cases), 1e9f);
  for (int i = 0; i < 100; ++i) {
    engine.Step(kStep);
    for (size_t k = 0; k < std::size(cases); ++k)
      closest[k] = std::min(closest[k], FromAxis(balls[k]->position(), capsules[k]->transform().position()));
  }
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    // Touching is 0.75 from the axis; a fast ball sinks in by up to one step's
    // travel (0.16) before the contact pushes it back.
    EXPECT_GT(closest[k], 0.75f - 0.2f) << "the ball went into the capsule";
    EXPECT_LT(closest[k], 0.75f + 0.05f) << "the ball never reached the capsule";
    EXPECT_EQ(capsules[k]->transform().position(), glm::vec3(float(k) * 10, 0, 0))
        << "only its own moves move a capsule";
  }
}

TEST_F(WalkersAndBodies, ABodyHeadingStraightDownStaysOnTheCapsuleTop) {
  Ground();
  CharacterController& cc = Capsule({0, 0, 0});
  Rigidbody& ball = Ball({0, 5, 0}, {0, 0, 0}, true);
  Frames(150);
  EXPECT_NEAR(ball.position().y, 2.0f + 0.25f, 0.05f) << "resting on the head, not on the ground";
  EXPECT_NEAR(glm::length(ball.velocity), 0.0f, 0.05f);
  EXPECT_EQ(cc.transform().position(), glm::vec3(0, 0, 0));
}

TEST_F(WalkersAndBodies, AWalkingCapsulePushesDynamicBodiesByTheirMassAndStopsAtTheRest) {
  struct Case {
    const char* what;
    float mass;  // 0: a static collider, no body
    bool kinematic;
  };
  const Case cases[] = {
      {"light crate", 2, false},
      {"very heavy crate", 2000, false},
      {"kinematic crate", 2, true},
      {"static wall", 0, false},
  };
  float moved[4] = {};
  for (int k = 0; k < 4; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    const float x = float(k) * 10;                   // side by side, far enough apart
    BoxCollider& crate = Box(c.what, {x, 0.5f, 2});  // its near face at z 1.5
    if (c.mass > 0) {
      auto* body = crate.node().AddComponent<Rigidbody>();
      body->mass = c.mass;
      body->isKinematic = c.kinematic;
    }
    if (k == 0) Ground();
    CharacterController& cc = Capsule({x, 0, 0});
    Frames(20);  // the crate settles on the ground
    const glm::vec3 crateStart = crate.transform().position();
    for (int i = 0; i < 75; ++i) {  // 1.5 seconds at 4 units a second, in one straight line
      engine.Step(kStep);
      cc.Move(glm::vec3(0, -0.01f, 4) * kStep);
    }
    const glm::vec3 crateEnd = crate.transform().position();
    moved[k] = crateEnd.z - crateStart.z;
    EXPECT_NEAR(crateEnd.x, x, 0.05f) << "pushed straight along the move";
    const glm::vec3 at = cc.transform().position();
    EXPECT_NEAR(at.x, x, 1e-4f);
    // Wherever the crate ended, the capsule walked up to it and no further.
    EXPECT_NEAR(at.z, crateEnd.z - 0.5f - 0.5f - cc.skinWidth, 0.1f);
    if (c.mass == 0 || c.kinematic) {
      EXPECT_EQ(crateEnd, crateStart) << "never pushed";
      EXPECT_NEAR(at.z, 1.5f - 0.5f - cc.skinWidth, 1e-2f) << "stops at it as at a wall";
    }
  }
  // The capsule meets the crate after 1 unit, a quarter of a second, then walks
  // on for 1.25 seconds: a 2 kg crate against 80 kg keeps nearly its pace.
  EXPECT_GT(moved[0], 4.0f) << "the light crate keeps up with the walk";
  EXPECT_LT(moved[0], 5.0f) << "never pushed faster than the walk";
  EXPECT_GT(moved[1], 0.0f) << "the heavy crate does move";
  EXPECT_LT(moved[1], moved[0] * 0.1f) << "but far less";
}

TEST_F(WalkersAndBodies, ABodyNeverMeetsAControllerOfItsOwnRig) {
  // A rig whose body and capsule overlap by design: neither pushes the other.
  SceneNode& rig = Node("Rig", {0, 0, 0});
  auto* torso = rig.AddComponent<BoxCollider>();
  torso->center = {0, 1, 0};
  torso->size = {0.8f, 1.2f, 0.8f};
  auto* body = rig.AddComponent<Rigidbody>();
  body->useGravity = false;
  body->freezeRotation = true;
  CharacterController& cc = Capsule({0, 0, 0}, &rig);
  Frames(50);
  EXPECT_NEAR(glm::length(rig.transform().position()), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(body->velocity), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(cc.transform().position()), 0.0f, 1e-4f);
}

}  // namespace solvane::test
