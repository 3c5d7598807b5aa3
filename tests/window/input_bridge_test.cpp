/*
 * Checks how window events become the platform's input state: key names, mouse buttons, and
 * gamepad axes and buttons. A test hands a WindowEvent to the bridge, calls Input::Sample to make
 * the fed events the current frame's state, and then asks the static Input queries. That state is
 * shared, so the fixture clears it before and after each test.
 */
#include "frontend/window/input_bridge.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace solvane {
namespace {

using input::Input;
using input::Key;
using T = WindowEvent::Type;

class InputBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  bool Feed(T type, std::string name = {}, bool down = false, float value = 0) {
    WindowEvent e;
    e.type = type;
    e.name = std::move(name);
    e.down = down;
    e.value = value;
    return bridge.Feed(e);
  }
  InputBridge bridge;
};

TEST_F(InputBridgeTest, WindowKeyNamesReachTheirKeys) {
  for (auto [name, key] :
       {std::pair{"Left Shift", Key::LeftShift}, std::pair{"Left Ctrl", Key::LeftControl},
        std::pair{"Return", Key::Enter}, std::pair{"W", Key::W}, std::pair{"Space", Key::Space},
        std::pair{"7", Key::Digit7}, std::pair{"Escape", Key::Escape}}) {
    // Clears the key pressed in the round before, so that GetKeyDown can be true through this name
    // alone.
    Input::Reset();
    EXPECT_TRUE(Feed(T::Key, name, true)) << name;
    Input::Sample(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(key)) << name;
  }
  EXPECT_FALSE(Feed(T::Key, "Menu", true)) << "keys input does not know are dropped";
  EXPECT_FALSE(Feed(T::Focus, "", false));
}

TEST_F(InputBridgeTest, MouseAndGamepadAreConvertedToInputConventions) {
  WindowEvent motion;
  motion.type = T::MouseMotion;
  motion.mousePosition = {100, 50};
  motion.mouseDelta = {3, -2};
  bridge.Feed(motion);
  // The click is a copy and carries the motion's delta too. The expected {3, -2} shows that the
  // delta is counted once, not doubled to {6, -4}.
  WindowEvent click = motion;
  click.type = T::MouseButton;
  click.name = "right";
  click.down = true;
  bridge.Feed(click);
  Feed(T::GamepadConnection, "", true);
  Feed(T::GamepadAxis, "leftx", false, 0.5f);
  Feed(T::GamepadAxis, "lefty", false, 0.8f);  // the device's down
  Feed(T::GamepadButton, "a", true);
  // Sent as an axis but read as a button: a pull of 0.9 counts as pressed.
  Feed(T::GamepadAxis, "righttrigger", false, 0.9f);
  Input::Sample(0.016f);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 50));
  EXPECT_EQ(Input::mouseDelta(), glm::vec2(3, -2));
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_TRUE(Input::gamepadConnected());
  EXPECT_NEAR(Input::GetGamepadStick(0).x, 0.5f, 1e-5);
  EXPECT_NEAR(Input::GetGamepadStick(0).y, -0.8f, 1e-5) << "y up";
  EXPECT_TRUE(Input::GetGamepadButton(input::gamepad::South));
  EXPECT_TRUE(Input::GetGamepadButton(input::gamepad::RightTrigger));
}

}  // namespace
}  // namespace solvane
