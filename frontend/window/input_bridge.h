#pragma once
// Turns window events into the input module's feed: keys by name, mouse
// buttons 0 left / 1 right / 2 middle, pointer and motion (y up), gamepad
// sticks (y up), buttons and triggers (as buttons past half travel).

#include <glm/glm.hpp>
#include <string_view>

#include "frontend/window/window_event.h"

namespace solvane {

// The window library's gamepad button names in input's button order ("a" is
// 0, ..., "dpright" 14), then "lefttrigger" and "righttrigger" (the triggers
// as buttons); -1 and "" for what is not one.
int GamepadButtonFromName(std::string_view name);
std::string_view GamepadButtonName(int button);

class InputBridge {
 public:
  // False for events that input has no use for (quit, focus, resize, controls).
  bool Feed(const WindowEvent& event);

 private:
  glm::vec2 sticks_[2] = {glm::vec2(0), glm::vec2(0)};
  bool triggers_[2] = {false, false};
};

}  // namespace solvane
