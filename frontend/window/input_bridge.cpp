/*
 * Translates window events into calls on input's feed functions and returns whether the event was
 * used. Keys, mouse buttons and pad controls are matched by name, and an unknown name returns
 * false with nothing fed. Stick positions and trigger states persist between calls, because an
 * axis event carries one axis while input takes whole sticks and presses, so one bridge has to see
 * the events in the order they came.
 */
#include "frontend/window/input_bridge.h"

#include <string>

#include "platform/input/input.h"
#include "platform/input/input_feed.h"

namespace solvane {

namespace {

// "Left Shift" -> "LeftShift", "Left Ctrl" -> "LeftControl": the window library's names as input knows them.
std::optional<input::Key> KeyOf(const std::string& windowName) {
  std::string name;
  for (char c : windowName)
    if (c != ' ') name += c;
  // The 4 is the length of "Ctrl"; a name without it goes to the lookup with only its spaces
  // removed.
  if (const size_t at = name.find("Ctrl"); at != std::string::npos) name.replace(at, 4, "Control");
  return input::KeyFromName(name);
}

// A name's position here is the button number given to input, so the order matters; the assertion
// below checks only the count.
constexpr std::string_view kPadButtonNames[] = {"a",
                                                "b",
                                                "x",
                                                "y",
                                                "back",
                                                "guide",
                                                "start",
                                                "leftstick",
                                                "rightstick",
                                                "leftshoulder",
                                                "rightshoulder",
                                                "dpup",
                                                "dpdown",
                                                "dpleft",
                                                "dpright",
                                                "lefttrigger",
                                                "righttrigger"};
static_assert(std::size(kPadButtonNames) == input::gamepad::kButtonCount);

}  // namespace

int GamepadButtonFromName(std::string_view name) {
  for (int i = 0; i < int(std::size(kPadButtonNames)); ++i)
    if (name == kPadButtonNames[i]) return i;
  return -1;
}

std::string_view GamepadButtonName(int button) {
  return button >= 0 && button < int(std::size(kPadButtonNames)) ? kPadButtonNames[button]
                                                                 : std::string_view();
}

bool InputBridge::Feed(const WindowEvent& e) {
  using T = WindowEvent::Type;
  switch (e.type) {
    case T::Key:
      if (auto key = KeyOf(e.name)) {
        input::FeedKey(*key, e.down);
        return true;
      }
      return false;
    case T::MouseButton: {
      // The side buttons "x1" and "x2" end up as -1 and are refused.
      const int button = e.name == "left" ? 0 : e.name == "right" ? 1 : e.name == "middle" ? 2 : -1;
      if (button < 0) return false;
      // The position goes first, so input already has the place of the click when the button
      // arrives.
      input::FeedPointer(e.mousePosition);
      input::FeedMouseButton(button, e.down);
      return true;
    }
    case T::MouseMotion:
      input::FeedPointer(e.mousePosition);
      input::FeedMouseDelta(e.mouseDelta);
      return true;
    case T::GamepadButton: {
      // The triggers come as axes (below), never as buttons.
      const int button = GamepadButtonFromName(e.name);
      // The name table also holds the two triggers, so this refuses them along with the -1 of an
      // unknown name.
      if (button < 0 || button >= input::gamepad::LeftTrigger) return false;
      input::FeedGamepadButton(button, e.down);
      return true;
    }
    case T::GamepadAxis: {
      if (e.name == "lefttrigger" || e.name == "righttrigger") {
        const int i = e.name == "lefttrigger" ? 0 : 1;
        const bool down = e.value > 0.5f;
        // Only a change is fed: the values 0.3, 0.6, 0.8, 0.5 give a press at 0.6 and a release at
        // 0.5, since exactly half counts as up.
        if (down != triggers_[i]) {
          triggers_[i] = down;
          input::FeedGamepadButton(i == 0 ? input::gamepad::LeftTrigger : input::gamepad::RightTrigger, down);
        }
        return true;
      }
      // rfind with position 0 tests for a prefix. The triggers share these prefixes and must be
      // handled before this point.
      const int stick = e.name.rfind("left", 0) == 0 ? 0 : e.name.rfind("right", 0) == 0 ? 1 : -1;
      if (stick < 0) return false;
      // A matched prefix means the name is not empty, so back() is valid here.
      if (e.name.back() == 'x')
        sticks_[stick].x = e.value;
      else
        sticks_[stick].y = -e.value;  // the device reports down as positive
      // The other axis comes from the stored stick: x 0.5 and then a device y of -1 feed (0.5, 0)
      // and then (0.5, 1).
      input::FeedGamepadStick(stick, sticks_[stick]);
      return true;
    }
    case T::GamepadConnection:
      input::FeedGamepadConnected(e.down);
      return true;
    default:
      return false;
  }
}

}  // namespace solvane
