// Walking where the head points: the controller's move rules, the gaze
// switch, the jump's timing, the pitch clamp and the capsule's turn to the head.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/actions/player_input.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "scenes/walk/first_person_controller.h"
#include "scenes/walk/gaze_movement.h"
#include "scenes/walk/player_body.h"

namespace solvane::test {
namespace {

constexpr float kFrame = 0.02f;  // one fixed step per frame

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box is 1 high and centred at -0.5, which puts its top at y = 0.
    auto* ground = engine.CreateNode("Ground", &scene)->AddComponent<BoxCollider>();
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->size = {400, 1, 400};
  }

  // A capsule standing on the ground facing +x, with its input state; the
  // input-actions component is there for its control scheme only.
  FirstPersonController& Capsule(int gamepad, int automove) {
    // The settings are written before the controller exists because it reads them when it starts.
    // The call also fills inputs and playerInput, which stay null until then.
    engine.prefs()->SetInt("Gamepad", gamepad);
    engine.prefs()->SetInt("Automove", automove);
    SceneNode* n = engine.CreateNode("PlayerCapsule", &scene);
    n->SetTag("Player");
    n->SetLayer(2);  // Ignore Raycast: its own ground check must not find it
    n->transform().SetPosition({0, 0.05f, 0});
    // Yaw 90 turns forward from +z to +x, which puts the capsule's right at -z.
    n->transform().SetEulerAngles({0, 90, 0});
    auto* cc = n->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    inputs = n->AddComponent<input::StarterAssetsInputs>();
    playerInput = n->AddComponent<input::PlayerInput>();
    // Disabled, since the tests write the input state themselves.
    playerInput->SetEnabled(false);
    SceneNode* root = engine.CreateNode("PlayerCameraRoot", &scene);
    root->SetParent(n, false);
    auto* fps = n->AddComponent<FirstPersonController>();
    fps->CameraTarget = root;
    return *fps;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  glm::vec3 Horizontal(glm::vec3 v) { return {v.x, 0, v.z}; }

  Engine engine;
  // Declared after engine because its initializer calls it; members are initialized in the order
  // of declaration.
  Scene& scene = engine.CreateScene("Walk", 0);
  input::StarterAssetsInputs* inputs = nullptr;
  input::PlayerInput* playerInput = nullptr;
};

// Each case gets an engine and a ground of its own, so no speed or setting carries over from the
// case before.
TEST_F(WalkTest, SpeedAndDirectionFollowTheSettingsAndTheStick) {
  struct Case {
    const char* what;
    int gamepad, automove;
    glm::vec2 move;
    bool sprint;
    glm::vec3 velocity;  // after a second, world units per second; the capsule faces +x
  };
  // The stick {1, 0} means right, and right is -z for a capsule facing +x, hence {0, 0, -4}.
  // Auto-move gives a forward walk when the stick is idle, but with both settings at 1 the gamepad
  // wins and the capsule stands.
  const Case cases[] = {
      {"auto-move walks forward at 4", 0, 1, {0, 0}, false, {4, 0, 0}},
      {"auto-move ignores sprint", 0, 1, {0, 0}, true, {4, 0, 0}},
      {"auto-move follows the stick at 4, sprint or not", 0, 1, {1, 0}, true, {0, 0, -4}},
      {"the gamepad setting stops auto-move", 1, 1, {0, 0}, false, {0, 0, 0}},
      {"no setting and no input stands", 0, 0, {0, 0}, false, {0, 0, 0}},
      {"the stick walks at MoveSpeed", 1, 0, {0, 1}, false, {4, 0, 0}},
      {"the stick sprints at SprintSpeed", 0, 0, {0, 1}, true, {6, 0, 0}},
      {"the stick strafes to the capsule's right", 0, 0, {1, 0}, false, {0, 0, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Scene& s = e.CreateScene("Walk", 0);
    auto* ground = e.CreateNode("Ground", &s)->AddComponent<BoxCollider>();
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->size = {400, 1, 400};
    e.prefs()->SetInt("Gamepad", c.gamepad);
    e.prefs()->SetInt("Automove", c.automove);
    SceneNode* n = e.CreateNode("PlayerCapsule", &s);
    n->SetLayer(2);
    n->transform().SetPosition({0, 0.05f, 0});
    n->transform().SetEulerAngles({0, 90, 0});
    n->AddComponent<CharacterController>()->center = {0, 1, 0};
    auto* in = n->AddComponent<input::StarterAssetsInputs>();
    n->AddComponent<FirstPersonController>();
    in->move = c.move;
    in->sprint = c.sprint;
    // 50 frames of 0.02 s make one second, enough for the speed to settle within 0.05 of its
    // target.
    for (int i = 0; i < 50; ++i) e.Step(kFrame);
    const glm::vec3 v = n->GetComponent<CharacterController>()->velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 0.05f);
    EXPECT_NEAR(v.z, c.velocity.z, 0.05f);
  }
}

// The gaze ray switches the controller's Automove: the icon sets it to 1, anything else or nothing
// at all sets it to 0.
TEST_F(WalkTest, TheGazeOnTheIconWalksAndLookingAwayStops) {
  FirstPersonController& fps = Capsule(0, 0);
  auto* icon = engine.CreateNode("MovementIcon", &scene)->AddComponent<BoxCollider>();
  icon->node().SetTag("MovementIcon");
  icon->isTrigger = true;
  icon->transform().SetPosition({0, 0, 10});
  auto* stone = engine.CreateNode("Stone", &scene)->AddComponent<BoxCollider>();
  stone->transform().SetPosition({10, 1, 0});
  SceneNode* rig = engine.CreateNode("CameraRig", &scene);
  SceneNode* eye = engine.CreateNode("Main Camera VR", &scene);
  eye->SetParent(rig, false);
  eye->AddComponent<Camera>();
  // From y = 1 the look {0, -1, 10} runs to the icon's centre at {0, 0, 10}, and {10, 0, 0} runs
  // level into the stone at {10, 1, 0}.
  eye->transform().SetPosition({0, 1, 0});
  auto* gaze = rig->AddComponent<UIActions>();
  Frames(1);  // the start hooks run after the first frame's physics step
  // Created after the first frame, so lines written while starting are not captured.
  LogCapture log;
  struct Case {
    const char* what;
    glm::vec3 look;
    bool walk;
    const char* line;
  };
  // The order matters: a line is written when the gaze changes, so each case has to differ from
  // the one before it. The two stops have different lines, one for an object that was hit and one
  // for no hit.
  const Case cases[] = {
      {"on the icon", {0, -1, 10}, true, "MOVE"},
      {"on another object", {10, 0, 0}, false, "STOP"},
      {"back on the icon", {0, -1, 10}, true, "MOVE"},
      {"at the open sky", {0, 1, 0.2f}, false, "STOP 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eye->transform().SetForward(c.look);
    log.Clear();
    Frames(1);
    EXPECT_EQ(gaze->allowMovement, c.walk);
    EXPECT_EQ(fps.Automove, c.walk ? 1 : 0);
    EXPECT_TRUE(log.Contains(c.line));
    // A ray into the open sky has no node to report. The std::string makes this a comparison of
    // text instead of pointers.
    EXPECT_EQ(log.Contains("hit.sceneNode"), std::string(c.line) != "STOP 2");
    // A gaze held where it is walks on as it did, and writes nothing more.
    log.Clear();
    Frames(5);
    EXPECT_EQ(fps.Automove, c.walk ? 1 : 0);
    EXPECT_TRUE(log.Texts(LogLevel::Info).empty()) << ::testing::PrintToString(log.Texts(LogLevel::Info));
  }
}

// The placement puts the icon where a gaze lowered by lookDown meets the ground, up to a farthest
// distance, and lays it along the slope.
TEST(MovementIconPlacementTest, TheIconLiesOnTheGroundAheadWhereTheGazeMeetsItUpAndDownSlopes) {
  constexpr float kEye = 2.2f, kLookDown = 47.73f;  // 2 units ahead on level ground
  struct Case {
    const char* what;
    float rise;     // degrees the ground rises ahead (negative: falls)
    float ahead;    // units across the ground to the icon
    bool heldGaze;  // the gaze held at kLookDown rests on it
  };
  // The gaze drops tan(47.73) = 1.1 per unit ahead, so it meets level ground at 2.2 / 1.1 = 2.
  // Ground rising 30 degrees adds 0.577 to the divisor, giving about 1.31; ground falling 20
  // degrees takes 0.364 off, giving about 2.99. At a fall of 40 degrees the meeting point would be
  // near 8.4, so the icon stays at 5.
  const Case cases[] = {
      {"level ground", 0, 2.0f, true},
      {"rising 30 degrees", 30, 2.2f / (std::tan(glm::radians(kLookDown)) + std::tan(glm::radians(30.0f))),
       true},
      {"falling 20 degrees", -20, 2.2f / (std::tan(glm::radians(kLookDown)) - std::tan(glm::radians(20.0f))),
       true},
      {"falling 40 degrees: below the farthest point", -40, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Scene& s = e.CreateScene("Slope", 0);
    // A slab whose top passes through the origin, tilted about x.
    auto* ground = e.CreateNode("Ground", &s)->AddComponent<BoxCollider>();
    ground->size = {60, 1, 60};
    // A positive turn about x tips forward downwards, so ground that rises ahead needs the
    // negative angle.
    ground->transform().SetEulerAngles({-c.rise, 0, 0});
    const glm::vec3 normal = ground->transform().up();
    // The shift goes along the slab's own normal. A plain -0.5 in y would leave the top about 0.12
    // below the origin at 40 degrees.
    ground->transform().SetPosition(-0.5f * normal);
    SceneNode* capsule = e.CreateNode("PlayerCapsule", &s);
    SceneNode* eye = e.CreateNode("PlayerCameraRoot", &s);
    eye->SetParent(capsule, false);
    eye->transform().SetLocalPosition({0, kEye, 0});
    SceneNode* icon = e.CreateNode("MovementIcon", &s);
    icon->SetParent(capsule, false);
    icon->SetTag("MovementIcon");
    // This is the right spot for level ground alone; on the slopes the placement has to move it.
    icon->transform().SetLocalPosition({0, 0.03f, 2.0f});
    // Turned by 90 about x, the pad's thin z axis stands upright with its local -z side facing up,
    // which is the side compared with the ground's normal below.
    icon->transform().SetLocalEulerAngles({90, 0, 0});
    auto* pad = icon->AddComponent<BoxCollider>();
    pad->isTrigger = true;
    pad->size = {0.8f, 0.8f, 0.04f};
    auto* place = icon->AddComponent<MovementIconPlacement>();
    place->eye = eye;
    place->lookDown = kLookDown;
    // The camera is a node apart from the eye the placement uses. Both are at the same height, so
    // the ray starts where the placement assumed.
    SceneNode* head = e.CreateNode("Main Camera VR", &s);
    head->transform().SetPosition({0, kEye, 0});
    auto* camera = head->AddComponent<Camera>();
    // Start hooks run after the physics of the first frame, so the placement needs the second step
    // to do its work.
    e.Step(kFrame);
    e.Step(kFrame);
    const glm::vec3 at = icon->transform().position();
    EXPECT_NEAR(at.z, c.ahead, 0.02f);
    // The top face passes through the origin, so the dot product with its normal is the icon's
    // height above the surface.
    EXPECT_NEAR(glm::dot(at, normal), place->lift, 1e-3f) << "just off the surface";
    EXPECT_NEAR(glm::dot(icon->transform().rotation() * glm::vec3(0, 0, -1), normal), 1.0f, 1e-4f)
        << "lying on it";
    head->transform().SetForward(at - head->transform().position());
    e.Step(kFrame);
    EXPECT_EQ(GazeHit(*camera), icon) << "a look at the icon meets it before the ground";
    head->transform().SetEulerAngles({kLookDown, 0, 0});
    e.Step(kFrame);
    // On the 40 degree fall the gaze is at 2.2 - 5.5 = -3.3 where the icon is, while the ground
    // there is at about -4.2, so the ray passes some 0.9 above it.
    EXPECT_EQ(GazeHit(*camera) == icon, c.heldGaze);
  }
}

TEST_F(WalkTest, TheGazeSeesThroughTriggersOtherThanTheIcon) {
  // A coin or a view zone between the eye and the icon does not stop the walk;
  // a solid wall does.
  FirstPersonController& fps = Capsule(0, 0);
  auto* icon = engine.CreateNode("MovementIcon", &scene)->AddComponent<BoxCollider>();
  icon->node().SetTag("MovementIcon");
  icon->isTrigger = true;
  icon->transform().SetPosition({0, 0, 10});
  auto* zone = engine.CreateNode("Zone", &scene)->AddComponent<BoxCollider>();
  zone->isTrigger = true;
  zone->size = {4, 4, 2};
  // The sight line drops 0.1 per unit ahead. At z = 6 it is at y = 0.4, inside the zone's span of
  // -1.5 to 2.5.
  zone->transform().SetPosition({0, 0.5f, 6});
  auto* coin = engine.CreateNode("CoinToCollect1", &scene)->AddComponent<SphereCollider>();
  coin->isTrigger = true;
  coin->transform().SetPosition({0, 0.5f, 8});
  SceneNode* rig = engine.CreateNode("CameraRig", &scene);
  SceneNode* eye = engine.CreateNode("Main Camera VR", &scene);
  eye->SetParent(rig, false);
  eye->AddComponent<Camera>();
  eye->transform().SetPosition({0, 1, 0});
  eye->transform().SetForward({0, -1, 10});
  auto* gaze = rig->AddComponent<UIActions>();
  // One frame to start, a second for the gaze to be cast and acted on.
  Frames(2);
  EXPECT_TRUE(gaze->allowMovement);
  EXPECT_EQ(fps.Automove, 1);
  // isTrigger is a plain field, so MarkChanged follows the write to a collider that is already in
  // use.
  zone->isTrigger = false;
  zone->MarkChanged();
  Frames(1);
  EXPECT_FALSE(gaze->allowMovement) << "a solid block hides the icon";
}

TEST_F(WalkTest, TheGazeSwitchKeepsItsHandsOffWhenAutoMoveOrTheGamepadIsChosen) {
  // These are the pairs of settings other than 0 and 0, the one case in which the gaze may switch
  // the walk.
  for (auto [gamepad, automove] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    Engine e;
    Scene& s = e.CreateScene("Walk", 0);
    e.prefs()->SetInt("Gamepad", gamepad);
    e.prefs()->SetInt("Automove", automove);
    SceneNode* capsule = e.CreateNode("PlayerCapsule", &s);
    auto* fps = capsule->AddComponent<FirstPersonController>();
    auto* icon = e.CreateNode("Icon", &s)->AddComponent<BoxCollider>();
    icon->node().SetTag("MovementIcon");
    // Straight ahead of a camera that is neither moved nor turned, so the gaze rests on the icon
    // throughout and a switch that acted would show in allowMovement.
    icon->transform().SetPosition({0, 0, 5});
    SceneNode* rig = e.CreateNode("CameraRig", &s);
    rig->AddComponent<Camera>();
    auto* gaze = rig->AddComponent<UIActions>();
    e.Step(kFrame);
    e.Step(kFrame);  // a physics step after the start
    EXPECT_FALSE(gaze->allowMovement);
    EXPECT_EQ(fps->Automove, automove) << "the value read on start stays";
  }
}

// The jump input is held from the start, so the timeout alone decides when the capsule leaves the
// ground.
TEST_F(WalkTest, AJumpWaitsForTheJumpTimeoutOnTheGroundAndRisesAtTheJumpHeightsSpeed) {
  FirstPersonController& fps = Capsule(0, 0);
  inputs->jump = true;
  Frames(4);  // 0.08 s on the ground: still within JumpTimeout
  EXPECT_LE(fps.verticalVelocity(), 0.0f);
  // Now 0.14 s in, past the timeout, with at most a few frames of flight behind it.
  Frames(3);
  // sqrt(1.2 * 2 * 15) = 6, less one frame of gravity at the jump's frame or the next.
  EXPECT_GT(fps.verticalVelocity(), 6.0f - 15.0f * kFrame * 2 - 1e-3f);
  EXPECT_LE(fps.verticalVelocity(), 6.0f);
  // A further 0.2 s is only half of the 0.4 s rise (6 / 15), so the capsule is still well off the
  // ground.
  Frames(10);
  EXPECT_FALSE(fps.Grounded);
  EXPECT_FALSE(inputs->jump) << "the jump input is cleared in the air";
}

TEST_F(WalkTest, LookInputTurnsThePitchWithinItsClampsAndTheCapsulesYaw) {
  struct Case {
    const char* what;
    const char* scheme;
    glm::vec2 look;
    int frames;
    float pitch;
    float yawTurn;
  };
  // Mouse looks are added whole: 3 x 10 = 30 of pitch and 3 x 2 = 6 of yaw, and 3 x 50 = 150 stops
  // at 90. Stick looks are rates: 100 x 0.02 x 2 frames = 4 of yaw and 50 x 0.02 x 2 = 2 of pitch.
  // The last look has a length of about 0.099 and would add up to 0.21 if it were not ignored.
  const Case cases[] = {
      {"mouse deltas are per frame", "KeyboardMouse", {2, 10}, 3, 30, 6},
      {"the pitch stops at TopClamp", "KeyboardMouse", {0, 50}, 3, 90, 0},
      {"the pitch stops at BottomClamp", "KeyboardMouse", {0, -50}, 3, -90, 0},
      {"a stick is scaled by the frame time", "Gamepad", {100, 50}, 2, 2, 4},
      {"a look below the threshold turns nothing", "KeyboardMouse", {0.07f, 0.07f}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Scene& s = e.CreateScene("Walk", 0);
    SceneNode* n = e.CreateNode("PlayerCapsule", &s);
    auto* in = n->AddComponent<input::StarterAssetsInputs>();
    auto* pi = n->AddComponent<input::PlayerInput>();
    pi->SetEnabled(false);
    // The scheme's name decides whether a look is scaled by the frame time, even with the
    // component disabled.
    pi->currentControlScheme = c.scheme;
    SceneNode* target = e.CreateNode("PlayerCameraRoot", &s);
    target->SetParent(n, false);
    auto* fps = n->AddComponent<FirstPersonController>();
    fps->CameraTarget = target;
    in->look = c.look;
    for (int i = 0; i < c.frames; ++i) e.Step(kFrame);
    EXPECT_NEAR(fps->targetPitch(), c.pitch, 1e-3f);
    const glm::quat want = glm::angleAxis(glm::radians(c.pitch), glm::vec3(1, 0, 0));
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared, not its sign. This checks the camera node itself, not just the stored pitch.
    EXPECT_NEAR(std::abs(glm::dot(target->transform().localRotation(), want)), 1.0f, 1e-5f);
    const float yaw = n->transform().eulerAngles().y;
    // Euler angles may come back as 0 to 360, where a tiny turn to the left reads as almost 360;
    // the shift brings it back near 0.
    EXPECT_NEAR(yaw > 180 ? yaw - 360 : yaw, c.yawTurn, 1e-3f);
  }
}

TEST_F(WalkTest, TheCapsuleTurnsToTheHeadsYawPastTheThresholdOnly) {
  struct Case {
    const char* what;
    float cameraYaw;
    bool on;
    bool turns;
  };
  const Case cases[] = {
      {"0.05 degrees is below the threshold", 0.05f, true, false},
      {"0.2 degrees turns", 0.2f, true, true},
      {"40 degrees turns", 40, true, true},
      {"switched off it never turns", 40, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Scene& s = e.CreateScene("Walk", 0);
    SceneNode* cam = e.CreateNode("Main Camera VR", &s);
    // The camera's pitch of 20 must not reach the capsule: the capsule's own 10 has to fall
    // towards level, not rise towards 20.
    cam->transform().SetEulerAngles({20, c.cameraYaw, 0});
    SceneNode* capsule = e.CreateNode("PlayerCapsule", &s);
    capsule->transform().SetEulerAngles({10, 0, 0});
    auto* turn = capsule->AddComponent<PlayerCapsuleRotation>();
    turn->enabled = c.on;
    LogCapture log;
    e.Step(kFrame);  // starts
    e.Step(kFrame);  // one physics step
    const float yaw = capsule->transform().eulerAngles().y;
    if (c.turns) {
      // One step blends a tenth of the way (0.02 s x 5), and the pitch falls with it.
      EXPECT_NEAR(yaw, c.cameraYaw * 0.1f, c.cameraYaw * 0.01f);
      EXPECT_LT(capsule->transform().eulerAngles().x, 10.0f);
    } else {
      // Strict enough to notice a single blended step: a tenth of 0.05 degrees is 0.005, fifty
      // times the tolerance.
      EXPECT_NEAR(yaw, 0, 1e-4f);
    }
    // The warning would mean that the component had not found the camera node.
    EXPECT_FALSE(log.Contains("Main Camera is not set!"));
  }
}

TEST_F(WalkTest, TheCameraRigMovesWithTheWalkingCapsuleEveryDrawnFrame) {
  // At 60 frames a second over physics steps of 0.02 s, some frames hold no
  // step and others two: a rig that moved only at steps went 0, 1 or 2
  // frames' walk per frame.
  Capsule(0, 1);
  SceneNode* rig = engine.CreateNode("CameraRig", &scene);
  rig->AddComponent<UpdateTransformPosition>();
  SceneNode* root = engine.Find("PlayerCameraRoot");
  ASSERT_NE(root, nullptr);
  root->transform().SetLocalPosition({0, 2.2f, 0});
  constexpr float kDrawn = 1.0f / 60;
  // Half a second of walking, so that the measured frames hold no acceleration.
  for (int i = 0; i < 30; ++i) engine.Step(kDrawn);  // up to speed
  glm::vec3 last = rig->transform().position();
  for (int i = 0; i < 30; ++i) {
    engine.Step(kDrawn);
    const glm::vec3 now = rig->transform().position();
    SCOPED_TRACE(i);
    // 4 / 60 is about 0.067 per frame. A rig tied to physics steps would move in multiples of 4 x
    // 0.02 = 0.08 and miss the tolerance.
    EXPECT_NEAR(glm::length(Horizontal(now - last)), 4.0f * kDrawn, 1e-3f) << "a steady 4 units a second";
    EXPECT_NEAR(now.y, root->transform().position().y, 1e-5f);
    last = now;
  }
}

}  // namespace
}  // namespace solvane::test

namespace solvane::test {
namespace {

// The shadow's component is handed its capsule, whereas the rig's is given no target and has to
// find the camera root itself.
TEST(PlayerBody, FollowersTakeTheHeightOrThePositionOfWhatTheyFollowEachPhysicsStep) {
  Engine e;
  Scene& s = e.CreateScene("Body", 0);
  SceneNode* capsule = e.CreateNode("PlayerCapsule", &s);
  SceneNode* root = e.CreateNode("PlayerCameraRoot", &s);
  root->SetParent(capsule, false);
  root->transform().SetLocalPosition({0, 2.2f, 0});
  SceneNode* shadow = e.CreateNode("Shadow", &s);
  shadow->transform().SetPosition({5, 0, 7});
  auto* height = shadow->AddComponent<UpdatePositionY>();
  height->capsule = capsule;
  height->posY = 0.5f;
  SceneNode* rig = e.CreateNode("CameraRig", &s);
  rig->AddComponent<UpdateTransformPosition>();
  e.Step(kFrame);
  // Moved after the start, so the second step has to carry both followers along: 3 + 0.5 = 3.5 for
  // the shadow and 3 + 2.2 = 5.2 for the rig.
  capsule->transform().SetPosition({1, 3, -2});
  e.Step(kFrame);
  EXPECT_EQ(shadow->transform().position(), glm::vec3(5, 3.5f, 7)) << "own x and z, the capsule's y + posY";
  EXPECT_EQ(rig->transform().position(), glm::vec3(1, 5.2f, -2));
}

TEST(PlayerBody, TwoMouseButtonsTogetherRotateAndPanFromTheSameOrigin) {
  Engine e;
  Scene& s = e.CreateScene("Body", 0);
  // Input is static and may hold state from another test. It is cleared first and then bound to
  // this engine, whose steps take in what is fed.
  input::Input::Reset();
  input::Input::Bind(e);
  SceneNode* eye = e.CreateNode("Main Camera", &s);
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>();
  auto* orbit = eye->AddComponent<MoveCamera>();
  e.Step(kFrame);
  // The pointer and both buttons are fed before one step, so both presses start in the same frame
  // and share the origin {100, 100}.
  input::FeedPointer({100, 100});
  input::FeedMouseButton(0, true);
  input::FeedMouseButton(1, true);
  e.Step(kFrame);
  EXPECT_TRUE(orbit->isRotating);
  EXPECT_TRUE(orbit->isPanning);
  EXPECT_FALSE(orbit->isZooming);
  EXPECT_EQ(orbit->mouseOrigin, glm::vec3(100, 100, 0));
  // Held away from the press point it keeps turning and moving, frame after frame.
  input::FeedPointer({100 + float(Screen::width()) / 4, 100});
  e.Step(kFrame);
  const float yaw1 = eye->transform().eulerAngles().y;
  const glm::vec3 p1 = eye->transform().position();
  // Nothing new is fed, so this frame shows that the offset from the origin works as a rate: a
  // second degree is added to the first.
  e.Step(kFrame);
  EXPECT_NEAR(yaw1, 1.0f, 1e-3f) << "a quarter of the width at turnSpeed 4 is one degree a frame";
  EXPECT_NEAR(eye->transform().eulerAngles().y, 2.0f, 1e-3f);
  EXPECT_GT(glm::length(p1), 0.9f) << "and pans a unit a frame along its right";
  input::FeedMouseButton(0, false);
  input::FeedMouseButton(1, false);
  e.Step(kFrame);
  EXPECT_FALSE(orbit->isRotating);
  EXPECT_FALSE(orbit->isPanning);
  input::Input::Reset();
}

}  // namespace
}  // namespace solvane::test
