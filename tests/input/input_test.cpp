/*
 * Feeds raw key, mouse, gamepad and viewer events and checks what comes out one engine step later,
 * first in the static Input queries and then in the player's input state. Fed events are gathered
 * until the next step samples them, so the tests feed first, call Frame() and then look.
 * PlayerInput turns the samples into move, look, sprint, jump and shoot on StarterAssetsInputs,
 * whose shoot and jump flags the consumer clears. Input and the shared viewer outlive a single
 * test, so they are reset around their use.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <functional>

#include "../ui/ui_fixture.h"
#include "platform/core/log.h"
#include "platform/actions/player_input.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/scene/engine.h"
#include "platform/viewer/viewer.h"

namespace solvane::test {

using input::Input;
using input::Key;

// Input is static, so it is reset before a test as well as after it; otherwise keys held in one
// test would leak into the next. Binding to the engine is what makes Frame() take a sample.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Input::Bind(engine);
  }
  void TearDown() override { Input::Reset(); }
  void Frame(float dt = 0.1f) { engine.Step(dt); }

  Engine engine;
  // Initialised from engine, so it has to be declared after it.
  Scene& scene = engine.CreateScene("Input", 0);
};

TEST_F(InputTest, KeysGoDownHoldAndGoUpOneFrameAtATime) {
  input::FeedKey(Key::LeftShift, true);
  input::FeedKey(Key::LeftAlt, true);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::LeftShift));
  EXPECT_TRUE(Input::GetKey(Key::LeftShift));
  EXPECT_TRUE(Input::GetKey(Key::LeftAlt));
  EXPECT_FALSE(Input::GetKey(Key::RightShift));
  // Nothing is fed for this frame: the down edge lasts one sample, while the held state stays
  // until a release arrives.
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::LeftShift));
  EXPECT_TRUE(Input::GetKey(Key::LeftShift));
  input::FeedKey(Key::LeftShift, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(Key::LeftShift));
  EXPECT_FALSE(Input::GetKey(Key::LeftShift));
  EXPECT_TRUE(Input::GetKey(Key::LeftAlt));

  // A tap shorter than a frame is still seen going down and up.
  input::FeedKey(Key::Space, true);
  input::FeedKey(Key::Space, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  EXPECT_FALSE(Input::GetKey(Key::Space));
}

TEST_F(InputTest, BindingTwiceSamplesOncePerFrame) {
  Input::Bind(engine);
  input::FeedMouseButton(2, true);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(2)) << "a second sample in the frame would have cleared it";
  EXPECT_TRUE(Input::GetMouseButton(2));
  EXPECT_FALSE(Input::GetMouseButton(0));
  input::FeedMouseButton(2, false);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(2));
}

// The numbers fit a rate of 3 per second both ways. Holding D for 0.1 s gives 0.3; another 0.5 s
// would reach 1.8 and is capped at 1; 0.1 s after the release it is 0.7. Pressing Left then starts
// from 0 and not from 0.7, which gives -0.3. The raw axis skips the ramp.
TEST_F(InputTest, KeyAxesRampWithSensitivityFallWithGravityAndSnapOnReversal) {
  input::FeedKey(Key::D, true);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1) << "capped at 1";
  input::FeedKey(Key::D, false);
  Frame(0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-5f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  input::FeedKey(Key::Left, true);
  Frame(0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f) << "reversal snaps through 0";
  input::FeedKey(Key::Right, true);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0) << "both directions cancel";

  input::FeedKey(Key::W, true);
  // Down is pressed and released before the sample, so it does not count as held and cannot cancel
  // W.
  input::FeedKey(Key::Down, true);
  input::FeedKey(Key::Down, false);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1);
}

TEST_F(InputTest, LeftStickDrivesTheMoveAxesPastItsDeadZone) {
  struct Row {
    glm::vec2 stick;
    float horizontal, vertical;
  };
  // What lies past the dead zone is stretched back to the full range. The rows fit a dead zone of
  // 0.19: (0.595 - 0.19) / (1 - 0.19) = 0.5. The corner (1, -1) stays at full value on both axes,
  // so they are treated separately. The stick also reaches its value in one frame, without the
  // ramp that keys have.
  for (Row r : {Row{{0.1f, -0.15f}, 0, 0}, Row{{1, -1}, 1, -1}, Row{{-0.595f, 0}, -0.5f, 0}}) {
    input::FeedGamepadStick(0, r.stick);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), r.horizontal, 1e-5f) << r.stick.x;
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), r.vertical, 1e-5f) << r.stick.y;
  }
  EXPECT_TRUE(Input::gamepadConnected());
  // The stick still gives -0.5 here; a sum would be 0.5, while the larger magnitude gives 1.
  input::FeedKey(Key::D, true);  // keys and stick: the larger one wins
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
}

TEST_F(InputTest, MouseAxesAreThisFramesMotionAndThePointerIsInPixels) {
  // Motion fed within a frame adds up and is scaled by 0.1: (10 + 5) * 0.1 = 1.5 across and -4 *
  // 0.1 = -0.4 down. The next frame starts from zero again, whereas the pointer position stays.
  input::FeedMouseDelta({10, -4});
  input::FeedMouseDelta({5, 0});
  input::FeedPointer({320, 200});
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.4f);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(320, 200));
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0) << "no motion, no value";
  EXPECT_EQ(Input::mousePosition(), glm::vec2(320, 200));

  LogCapture log;
  // The error is expected, so it is kept off stderr while the capture still receives it. The check
  // in between is non-fatal, so the output is switched on again even if it fails.
  Log::SetStderrEnabled(false);
  EXPECT_EQ(Input::GetAxis("Jump"), 0);
  Log::SetStderrEnabled(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Input Axis Jump is not setup."));
}

// Names match whatever their case, and some keys have two spellings, such as "7" and "Digit7". A
// name that fits no key gives an empty optional, not a default key.
TEST(KeyNames, ReadAsScriptsWriteThem) {
  struct Row {
    const char* name;
    std::optional<Key> key;
  };
  for (Row r :
       {Row{"A", Key::A}, Row{"z", Key::Z}, Row{"LeftShift", Key::LeftShift}, Row{"leftalt", Key::LeftAlt},
        Row{"Digit7", Key::Digit7}, Row{"7", Key::Digit7}, Row{"F12", Key::F12}, Row{"Return", Key::Enter},
        Row{"Up", Key::Up}, Row{"F13", std::nullopt}, Row{"", std::nullopt}}) {
    EXPECT_EQ(input::KeyFromName(r.name), r.key) << r.name;
  }
  EXPECT_EQ(input::KeyName(Key::RightControl), "RightControl");
}

// Puts both components on a detached node and attaches it afterwards, so they enter the scene
// together. The node is moved into the engine, which is why the pointers are taken before that.
class PlayerInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    auto n = SceneNode::CreateDetached("PlayerCapsule");
    state = n->AddComponent<input::StarterAssetsInputs>();
    player = n->AddComponent<input::PlayerInput>();
    engine.Attach(std::move(n), scene);
  }
  input::StarterAssetsInputs* state = nullptr;
  input::PlayerInput* player = nullptr;
};

TEST_F(PlayerInputTest, ControlSchemeSwitchesToTheDeviceLastUsed) {
  Frame();
  EXPECT_EQ(player->currentControlScheme, "KeyboardMouse");
  input::FeedGamepadStick(0, {0, 0.1f});  // inside the dead zone: not a use
  Frame();
  EXPECT_EQ(player->currentControlScheme, "KeyboardMouse");
  input::FeedGamepadStick(0, {0, 1});
  Frame();
  EXPECT_EQ(player->currentControlScheme, "Gamepad");
  EXPECT_EQ(state->move, glm::vec2(0, 1));
  input::FeedGamepadStick(0, {0, 0});
  Frame();
  EXPECT_EQ(player->currentControlScheme, "Gamepad") << "stays until the other device is used";
  input::FeedKey(Key::W, true);
  Frame();
  EXPECT_EQ(player->currentControlScheme, "KeyboardMouse");
  // W is still held at this point, so a key that is merely down does not outweigh a fresh press on
  // the gamepad.
  input::FeedGamepadButton(input::gamepad::South, true);
  Frame();
  EXPECT_EQ(player->currentControlScheme, "Gamepad");
  EXPECT_TRUE(state->jump);
}

TEST_F(PlayerInputTest, FillsTheInputStateFromKeysAndMouse) {
  input::FeedKey(Key::W, true);
  input::FeedKey(Key::D, true);
  input::FeedKey(Key::LeftShift, true);
  input::FeedKey(Key::Space, true);
  input::FeedMouseButton(0, true);
  input::FeedMouseButton(1, true);
  input::FeedMouseDelta({3, 2});
  Frame();
  // W and D together give (1, 1), which is scaled to length 1, so walking diagonally is no faster:
  // 1 / sqrt(2) = 0.7071.
  EXPECT_NEAR(state->move.x, 0.70710677f, 1e-6f);
  EXPECT_NEAR(state->move.y, 0.70710677f, 1e-6f);
  EXPECT_TRUE(state->sprint);
  EXPECT_TRUE(state->jump);
  EXPECT_TRUE(state->shoot);
  EXPECT_EQ(state->look, glm::vec2(3, -2)) << "moving the mouse up tilts the view up";

  // Space and the left button stay down. Were the flags set from the held state, they would come
  // back in the next frame.
  state->shoot = false;  // the shooter clears it after one bullet
  state->jump = false;
  Frame();
  EXPECT_FALSE(state->shoot) << "held, but pressed only once";
  EXPECT_FALSE(state->jump);
  EXPECT_EQ(state->look, glm::vec2(0));
  input::FeedMouseButton(1, false);
  input::FeedMouseDelta({5, 1});
  Frame();
  EXPECT_EQ(state->look, glm::vec2(0)) << "without the right button the mouse only moves the pointer";
  input::FeedKey(Key::LeftShift, false);
  input::FeedKey(Key::W, false);
  input::FeedKey(Key::D, false);
  Frame();
  EXPECT_FALSE(state->sprint);
  EXPECT_EQ(state->move, glm::vec2(0));
}

TEST_F(PlayerInputTest, TheViewersTriggerShootsOncePerPress) {
  viewer::Viewer& v = viewer::Viewer::Shared();
  // Frame by frame: the trigger, whether the shooter cleared the flag before, and the flag after.
  const struct {
    bool down;
    bool cleared;
    // Frame 1 keeps the trigger down after the flag was cleared and must not fire again. In frame
    // 4 nobody cleared the flag, yet the release alone drops it. Frame 6 is a new press and fires.
    bool shoot;
  } frames[] = {{true, false, true},   {true, true, false},   {false, false, false}, {true, false, true},
                {false, false, false}, {false, false, false}, {true, true, true}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    v.SetTriggerDown(frames[i].down);
    if (frames[i].cleared) state->shoot = false;
    Frame();
    EXPECT_EQ(state->shoot, frames[i].shoot);
  }
  // The viewer is shared by the whole process, so its trigger must not stay down for later tests.
  v.Reset();
}

// A press of the pointer on a control is the control's click; elsewhere, and
// from the gamepad, it is a shot.
class PlayerInputOverUiTest : public UiFixture {};

TEST_F(PlayerInputOverUiTest, APointerPressOnAControlIsNoShot) {
  auto player = SceneNode::CreateDetached("PlayerCapsule");
  auto* state = player->AddComponent<input::StarterAssetsInputs>();
  player->AddComponent<input::PlayerInput>();
  engine.Attach(std::move(player), scene);
  // The pointer at (400, 300) hits this button and the one at (60, 60) misses it. In the gaze case
  // the pointer is off the button, so the gaze alone must decide; in the gamepad case it is on the
  // button and must not matter.
  MakeButton(*MakeCanvas("Canvas"), "Back", {0, 0});  // at the screen centre
  viewer::Viewer& v = viewer::Viewer::Shared();
  const struct {
    const char* how;
    bool gaze;
    glm::vec2 pointer;
    std::function<void(bool)> press;
    bool shoot;
    bool clicked;
  } cases[] = {
      {"the mouse on the button",
       false,
       {400, 300},
       [](bool d) { input::FeedMouseButton(0, d); },
       false,
       true},
      {"the mouse beside it", false, {60, 60}, [](bool d) { input::FeedMouseButton(0, d); }, true, false},
      {"the trigger with the gaze on it", true, {60, 60}, [&v](bool d) { v.SetTriggerDown(d); }, false, true},
      {"the gamepad's trigger",
       false,
       {400, 300},
       [](bool d) { input::FeedGamepadButton(input::gamepad::RightTrigger, d); },
       true,
       false},
  };
  // The pointer gets a frame of its own before the press, so the interface already knows what lies
  // under it. The shot is judged on the press and the click after the release. The flag and the
  // click list are cleared first because an earlier case may have filled them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    events->gazeMode = c.gaze;
    clicks.clear();
    state->shoot = false;
    input::FeedPointer(c.pointer);
    Frame();
    c.press(true);
    Frame();
    EXPECT_EQ(state->shoot, c.shoot);
    c.press(false);
    Frame();
    EXPECT_EQ(!clicks.empty(), c.clicked);
  }
  v.Reset();
}

}  // namespace solvane::test
