#pragma once
// The input service: this frame's keyboard, mouse and gamepad state, and the
// named axes. Bound to the engine as a Stage::Input system that turns the
// events fed since the last frame (input_feed.h) into this frame's state, so
// every behaviour of a frame sees the same input. Main thread; one keyboard,
// mouse and gamepad per process.

#include <glm/glm.hpp>
#include <string_view>

#include "platform/input/input_feed.h"

namespace solvane {
class Engine;
}

namespace solvane::input {

constexpr int kKeyCount = int(Key::F12) + 1;
constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle
std::string_view KeyName(Key key);

// Gamepad button numbers as fed (the window library's game-controller order,
// triggers past the end as buttons).
namespace gamepad {
constexpr int South = 0, East = 1, West = 2, North = 3, Back = 4, Guide = 5, Start = 6, LeftStick = 7,
              RightStick = 8, LeftShoulder = 9, RightShoulder = 10, DpadUp = 11, DpadDown = 12, DpadLeft = 13,
              DpadRight = 14, LeftTrigger = 15, RightTrigger = 16;
constexpr int kButtonCount = 17;
}  // namespace gamepad

// How the named axes respond, as in the well-known engine's input settings.
struct AxisSettings {
  float gravity = 3;      // units per second back to 0 once the keys are released
  float sensitivity = 3;  // units per second towards the pressed direction
  bool snap = true;       // an opposite key jumps to 0 first
  float stickDeadZone = 0.19f;
  float mouseScale = 0.1f;  // "Mouse X" / "Mouse Y" units per pixel of motion
};

class Input {
 public:
  // Makes `engine` sample input at the start of each of its frames. Calling it
  // again for the same engine does nothing; components that read input call it.
  static void Bind(Engine& engine);
  // Forgets all state and pending events (a new session, a test).
  static void Reset();
  // Turns the pending events into this frame's state (the bound system calls it).
  static void Sample(float deltaTime);
  // Runs right after every sample, in the same step of the frame: the input
  // actions (platform/actions, above the UI and the viewer they consult) fill
  // their players' state there, before any behaviour reads it. One step; a
  // second call replaces it.
  static void SetAfterSample(void (*step)(Engine&));

  // "Horizontal", "Vertical" (keys smoothed, or the left stick), "Mouse X",
  // "Mouse Y" (this frame's motion). Unknown names read 0 with an error line.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);

  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);  // went down this frame
  static bool GetKeyUp(Key key);    // went up this frame
  static bool anyKey();
  static bool anyKeyDown();

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec2 mousePosition();  // pixels, origin bottom-left
  static glm::vec2 mouseDelta();     // pixels moved this frame

  static bool gamepadConnected();
  static glm::vec2 GetGamepadStick(int stick);  // 0 left, 1 right
  static bool GetGamepadButton(int button);
  static bool GetGamepadButtonDown(int button);
  static bool GetGamepadButtonUp(int button);

  // Whether this frame saw the gamepad / the keyboard or mouse being used.
  static bool gamepadUsedThisFrame();
  static bool keyboardMouseUsedThisFrame();

  static AxisSettings& settings();
};

}  // namespace solvane::input
