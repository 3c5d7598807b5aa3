/*
 * Checks the transform maths through nodes of a real engine: axis directions, Euler conversion,
 * parent chains, reparenting and relative moves. Each test builds a few nodes, sets a pose and
 * compares the derived vectors within a small tolerance, since rotations leave rounding residue.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/scene/engine.h"

namespace solvane::test {

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

class TransformMath : public ::testing::Test {
 protected:
  // Must be declared before scene, whose initializer calls it.
  Engine engine;
  Scene& scene = engine.CreateScene("Main", 0);
};

TEST_F(TransformMath, AxesFollowTheLeftHandedYUpConvention) {
  Transform& t = engine.CreateNode("t")->transform();
  ExpectNear(t.forward(), {0, 0, 1});
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.forward(), {1, 0, 0});
  ExpectNear(t.right(), {0, 0, -1});
  t.SetEulerAngles({-90, 0, 0});
  ExpectNear(t.forward(), {0, 1, 0});  // a negative pitch looks up
}

TEST_F(TransformMath, EulerAnglesRoundTrip) {
  const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 190, 300}};
  for (auto e : cases) {
    // The angles must come back in the 0 to 360 form they went in with: 350 stays 350, not -10.
    ExpectNear(QuatToEuler(EulerToQuat(e)), e, 1e-2f);
  }
}

TEST_F(TransformMath, WorldAndLocalRoundTripThroughAParentChain) {
  SceneNode* a = engine.CreateNode("a");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalEulerAngles({0, 90, 0});
  a->transform().SetLocalScale({2, 2, 2});
  SceneNode* b = engine.CreateNode("b");
  b->SetParent(a, false);
  b->transform().SetLocalPosition({0, 0, 1});
  // Scale applies first, then rotation, then position: (0,0,1) doubles to (0,0,2), the 90 degree
  // yaw turns it to (2,0,0), and the parent's 10 makes 12.
  ExpectNear(b->transform().position(), {12, 0, 0});
  b->transform().SetPosition({0, 5, 0});
  ExpectNear(b->transform().position(), {0, 5, 0});
  ExpectNear(a->transform().InverseTransformPoint(a->transform().TransformPoint({1, 2, 3})), {1, 2, 3});
  b->transform().SetRotation(EulerToQuat({0, 0, 0}));
  ExpectNear(b->transform().forward(), {0, 0, 1});
  // A world yaw of 0 under a parent yawed by 90 needs a local yaw of -90, read back as 270.
  ExpectNear(b->transform().localEulerAngles(), {0, 270, 0}, 1e-2f);
}

TEST_F(TransformMath, ReparentingKeepsOrResetsTheWorldPose) {
  SceneNode* parent = engine.CreateNode("p");
  parent->transform().SetPosition({5, 0, 0});
  parent->transform().SetEulerAngles({0, 180, 0});
  SceneNode* keep = engine.CreateNode("keep");
  keep->transform().SetPosition({1, 2, 3});
  keep->SetParent(parent, true);
  ExpectNear(keep->transform().position(), {1, 2, 3});
  ExpectNear(keep->transform().forward(), {0, 0, 1});
  SceneNode* move = engine.CreateNode("move");
  move->transform().SetPosition({1, 2, 3});
  move->SetParent(parent, false);
  ExpectNear(move->transform().localPosition(), {1, 2, 3});
  // The local pose is kept, so the parent's half turn makes (1,2,3) into (-1,2,-3), and its 5
  // along x gives (4,2,-3).
  ExpectNear(move->transform().position(), {4, 2, -3});
  move->SetParent(nullptr, true);
  ExpectNear(move->transform().position(), {4, 2, -3});
  // Only the parent and the released node are roots; the kept one is still a child.
  EXPECT_EQ(scene.rootCount(), 2);
}

TEST_F(TransformMath, CannotParentUnderOwnDescendant) {
  SceneNode* a = engine.CreateNode("a");
  SceneNode* b = engine.CreateNode("b");
  b->SetParent(a);
  // This would close a loop, so the call must leave both links as they were.
  a->SetParent(b);
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(TransformMath, TranslateRotateAndLookAt) {
  Transform& t = engine.CreateNode("t")->transform();
  t.SetEulerAngles({0, 90, 0});
  t.Translate({0, 0, 2});
  // Without a space argument the move follows the node's own axes, and at yaw 90 its z axis is
  // world x.
  ExpectNear(t.position(), {2, 0, 0});
  t.Translate({0, 0, 2}, Space::World);
  ExpectNear(t.position(), {2, 0, 2});
  t.Rotate({0, 90, 0});
  ExpectNear(t.forward(), {0, 0, -1});
  t.LookAt({2, 10, 2});
  // The target is straight overhead, where the view direction is parallel to the usual up vector.
  ExpectNear(t.forward(), {0, 1, 0});
  t.LookAt({5, 0, 6});
  // From (2,0,2) to (5,0,6) the offset is (3,0,4), of length 5.
  ExpectNear(t.forward(), glm::normalize(glm::vec3(3, -0, 4)));
  ExpectNear(t.up(), {0, 1, 0});
}

}  // namespace solvane::test
