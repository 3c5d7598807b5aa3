// The third-person controller: walking relative to the camera, rotate-on-move,
// look sensitivity, the follow camera and the aim ray through the screen centre.

#include "platform/thirdperson/third_person_controller.h"

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/thirdperson/aim_ray.h"
#include "platform/thirdperson/follow_camera.h"

namespace solvane::test {

using thirdperson::FollowCamera;
using thirdperson::ThirdPersonController;

class ThirdPerson : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;  // one fixed step per frame

  ThirdPerson() {
    SceneNode* ground = engine.CreateNode("Ground", &scene);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    player = engine.CreateNode("Player", &scene);
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    input = player->AddComponent<input::StarterAssetsInputs>();
    tpc = player->AddComponent<ThirdPersonController>();
    cameraNode = engine.CreateNode("Main Camera", &scene);
    cameraNode->SetTag("MainCamera");
    camera = cameraNode->AddComponent<Camera>();
    camera->followHead = false;
  }
  ~ThirdPerson() override { Screen::State() = savedScreen; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  glm::vec3 Flat(glm::vec3 v) { return glm::vec3(v.x, 0, v.z); }

  ScreenState savedScreen = Screen::State();
  Engine engine;
  Scene& scene = engine.CreateScene("ThirdPerson", 0);
  SceneNode* player = nullptr;
  input::StarterAssetsInputs* input = nullptr;
  ThirdPersonController* tpc = nullptr;
  SceneNode* cameraNode = nullptr;
  Camera* camera = nullptr;
};

TEST_F(ThirdPerson, WalksInTheInputsDirectionAsTheCameraSeesIt) {
  struct Case {
    float cameraYaw;
    glm::vec2 move;
    glm::vec3 expected;
  };
  // Left-handed, y up: yaw 90 looks along +x, whose right is -z.
  const Case cases[] = {
      {0, {0, 1}, {0, 0, 1}},
      {90, {0, 1}, {1, 0, 0}},
      {90, {1, 0}, {0, 0, -1}},
      {180, {-1, 0}, {1, 0, 0}},
      {-45, {0, -1}, {0.7071f, 0, -0.7071f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera yaw " << c.cameraYaw << ", move " << c.move.x << ","
                                    << c.move.y);
    player->transform().SetPosition({0, 0, 0});
    Frames(2);
    // The camera looks down a little: only its yaw counts.
    cameraNode->transform().SetEulerAngles({20, c.cameraYaw, 0});
    const glm::vec3 start = player->transform().position();
    input->move = c.move;
    Frames(50);
    input->move = {0, 0};
    const glm::vec3 walked = Flat(player->transform().position() - start);
    EXPECT_GT(glm::dot(glm::normalize(walked), c.expected), 0.999f);
    EXPECT_GT(glm::length(walked), tpc->moveSpeed * 50 * kFrame * 0.8f) << "walks at about its speed";
    Frames(40);  // comes to rest
  }
}

TEST_F(ThirdPerson, TurnsTowardsTheWalkOnlyWithRotateOnMove) {
  for (bool rotate : {true, false}) {
    SCOPED_TRACE(rotate ? "rotate on move" : "no rotate on move");
    player->transform().SetRotation(glm::quat(1, 0, 0, 0));
    tpc->SetRotateOnMove(rotate);
    cameraNode->transform().SetEulerAngles({0, 90, 0});
    input->move = {0, 1};
    Frames(60);
    input->move = {0, 0};
    const glm::vec3 facing = player->transform().forward();
    EXPECT_NEAR(glm::dot(facing, rotate ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1)), 1.0f, 1e-3f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-5f) << "upright";
    Frames(40);
  }
}

TEST_F(ThirdPerson, LookSensitivityScalesTheCameraTurn) {
  struct Case {
    float sensitivity;
    glm::vec2 look;  // pixels per frame
    int frames;
  };
  const Case cases[] = {{1, {10, 4}, 10}, {2, {10, 4}, 10}, {0.5f, {-6, -2}, 20}, {0, {10, 10}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sensitivity " << c.sensitivity);
    tpc->SetSensitivity(c.sensitivity);
    const float yaw0 = tpc->cameraYaw(), pitch0 = tpc->cameraPitch();
    input->look = c.look;
    Frames(c.frames);
    input->look = {0, 0};
    const float per = ThirdPersonController::kMouseDegreesPerPixel * c.sensitivity * float(c.frames);
    EXPECT_NEAR(tpc->cameraYaw() - yaw0, c.look.x * per, 1e-3f);
    EXPECT_NEAR(tpc->cameraPitch() - pitch0, c.look.y * per, 1e-3f);
  }
  // The pitch stops at its limits.
  tpc->SetSensitivity(1);
  input->look = {0, 1000};
  Frames(2);
  EXPECT_FLOAT_EQ(tpc->cameraPitch(), tpc->maxPitchDown);
  input->look = {0, -1000};
  Frames(2);
  EXPECT_FLOAT_EQ(tpc->cameraPitch(), -tpc->maxPitchUp);
}

TEST_F(ThirdPerson, FollowCameraLooksOverTheShoulderAndComesCloserAtAWall) {
  SceneNode* rig = engine.CreateNode("Rig", &scene);
  cameraNode->SetParent(rig, false);
  cameraNode->transform().SetLocalPosition({0, 0, 0});
  camera->followHead = true;
  cameraNode->transform().SetLocalRotation(EulerToQuat({0, 30, 0}));  // a stale head turn
  auto* follow = rig->AddComponent<FollowCamera>();
  follow->target = tpc;
  follow->camera = camera;
  follow->pivotHeight = 1.5f;
  follow->shoulderOffset = {0.5f, 0.2f, 0};
  follow->cameraDistance = 4;
  player->transform().SetPosition({3, 0, 2});
  input->look = {600, 0};  // 90 degrees of yaw in one frame
  Frames(1);
  input->look = {0, 0};
  Frames(1);
  const glm::vec3 feet = player->transform().position();
  // Yaw 90: forward +x, right -z; the camera is 4 behind the shoulder.
  EXPECT_NEAR(glm::distance(rig->transform().position(), feet + glm::vec3(-4, 1.7f, -0.5f)), 0, 1e-3f);
  EXPECT_NEAR(glm::dot(cameraNode->transform().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);
  EXPECT_FALSE(camera->followHead) << "flat, the rig owns the camera's rotation";

  // A wall 2 behind the shoulder: the camera stays in front of it.
  SceneNode* wall = engine.CreateNode("Wall", &scene);
  wall->transform().SetPosition(feet + glm::vec3(-2.5f, 1.7f, -0.5f));
  wall->AddComponent<BoxCollider>()->size = {1, 10, 10};
  Frames(1);
  const float behind = feet.x - rig->transform().position().x;
  EXPECT_GE(follow->Clearance(), follow->collisionRadius);
  EXPECT_NEAR(behind, 2.0f - follow->Clearance(), 1e-3f);
}

TEST_F(ThirdPerson, FollowCameraKeepsItsNearPlaneOutOfEveryWall) {
  SceneNode* rig = engine.CreateNode("Rig", &scene);
  cameraNode->SetParent(rig, false);
  auto* follow = rig->AddComponent<FollowCamera>();
  follow->target = tpc;
  follow->camera = camera;
  follow->pivotHeight = 1.5f;
  follow->shoulderOffset = {0.8f, 0.2f, 0};
  follow->cameraDistance = 4;
  const CharacterController* cc = player->GetComponent<CharacterController>();
  // The character faces +z at the origin; its right is +x. Each wall is a box.
  struct Case {
    const char* what;
    glm::vec3 centre, size;
  };
  // The screen's shape sets how far the near plane's corners reach sideways.
  for (const glm::ivec2 size : {glm::ivec2{1280, 720}, glm::ivec2{720, 1280}, glm::ivec2{800, 600}})
  for (const Case& c : {
           Case{"the shoulder inside a wall at the right", {cc->radius + 0.1f + 5, 2, 0}, {10, 10, 40}},
           Case{"a wall beside the way back", {0.8f + 0.15f + 0.5f, 2, -6}, {1, 10, 10}},
           Case{"a wall across the way back", {0, 2, -3}, {20, 10, 1}},
           Case{"a corner behind the shoulder", {2.3f, 2, -2.5f}, {2, 10, 2}},
       }) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << size.x << "x" << size.y);
    Screen::State().width = size.x;
    Screen::State().height = size.y;
    // How far the corners of the camera's near plane lie from it.
    const float tanY = std::tan(glm::radians(camera->fieldOfView) * 0.5f), tanX = tanY * camera->aspect();
    const float nearPlaneReach = camera->nearClipPlane * std::sqrt(1 + tanX * tanX + tanY * tanY);
    ASSERT_GE(follow->Clearance(), nearPlaneReach);
    SceneNode* wall = engine.CreateNode("Wall", &scene);
    wall->transform().SetPosition(c.centre);
    wall->AddComponent<BoxCollider>()->size = c.size;
    Frames(2);
    const glm::vec3 at = rig->transform().position();
    // The nearest point of the box to the camera, and so its distance.
    const glm::vec3 nearest = glm::clamp(at, c.centre - c.size * 0.5f, c.centre + c.size * 0.5f);
    EXPECT_GE(glm::distance(at, nearest), nearPlaneReach) << at.x << " " << at.y << " " << at.z;
    EXPECT_LT(at.z, 0.01f) << "behind the character or at its head, never ahead";
    engine.Destroy(*wall);
    Frames(1);
  }
}

TEST_F(ThirdPerson, AimRayMeetsWhatIsAtTheCentreOfTheScreen) {
  // Two boxes side by side far ahead of a turned camera: the one the centre
  // of the screen shows is hit, at either screen shape.
  cameraNode->transform().SetPosition({1, 2, 3});
  cameraNode->transform().SetEulerAngles({-8, 35, 0});  // above the ground ahead
  const glm::ivec2 sizes[] = {{1280, 720}, {720, 1280}, {1000, 1000}};
  for (glm::ivec2 size : sizes) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    Screen::State().width = size.x;
    Screen::State().height = size.y;
    // The point the screen's centre shows at 20 units, and one a fifth of the screen to the right.
    const glm::vec3 centre = camera->ScreenToWorldPoint({size.x * 0.5f, size.y * 0.5f, 20});
    const glm::vec3 aside = camera->ScreenToWorldPoint({size.x * 0.7f, size.y * 0.5f, 20});
    SceneNode* a = engine.CreateNode("Centre", &scene);
    a->transform().SetPosition(centre);
    a->AddComponent<SphereCollider>()->radius = 0.3f;
    SceneNode* b = engine.CreateNode("Aside", &scene);
    b->transform().SetPosition(aside);
    b->AddComponent<SphereCollider>()->radius = 0.3f;
    Frames(1);
    auto ray = thirdperson::ScreenCentreRay();
    ASSERT_TRUE(ray);
    auto hit = Physics::Raycast(*ray, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, a);
    EXPECT_NEAR(glm::distance(hit->point, centre), 0.3f, 0.01f);
    engine.Destroy(*a);
    engine.Destroy(*b);
    Frames(1);
  }
  camera->SetEnabled(false);
  EXPECT_FALSE(thirdperson::ScreenCentreRay()) << "no main camera, no aim";
}

}  // namespace solvane::test
