#pragma once
// What the window reports, as plain data; the integrator feeds it to input.

#include <glm/glm.hpp>
#include <string>

namespace solvane {

struct WindowEvent {
  enum class Type {
    Key,            // name: the key's name ("W", "Left Shift", "Space", "Escape"); down
    MouseButton,    // name: "left", "middle", "right", "x1", "x2"; down; mousePosition
    MouseMotion,    // mousePosition, mouseDelta, frameMouseDelta
    MouseWheel,     // value: notches, positive away from the user
    GamepadButton,  // name: "a", "b", "x", "y", "back", "start", "leftshoulder", ...; down; gamepad
    GamepadAxis,    // name: "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"; value -1..1
                    // (y axes as the device reports them: positive is down)
    GamepadConnection,  // down: true when a gamepad was connected, false when removed; gamepad
    Focus,              // down: true when gained, false when lost
    Resize,             // size
    Quit,
    Button,  // an on-screen control of the front end was clicked; name: e.g. "viewer-close"
  };
  Type type = Type::Quit;
  std::string name;
  bool down = false;
  float value = 0;
  int gamepad = 0;
  // Pixels with the origin at the bottom-left of the window; y grows upwards.
  glm::vec2 mousePosition{0};
  glm::vec2 mouseDelta{0};       // of this motion event
  glm::vec2 frameMouseDelta{0};  // summed over this frame's motion events so far (mouse-look)
  glm::ivec2 size{0};
};

}  // namespace solvane
