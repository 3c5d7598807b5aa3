#pragma once
// How input reaches the engine: the window front end and play scripts feed
// events here; the input system turns everything fed since the last frame into
// that frame's state (see input.h). Feeding is safe from any thread.
//
// Pixel positions and deltas have their origin at the bottom-left corner of
// the screen with y up, like the UI; the window front end flips its y.
// Gamepad buttons use the window library's game-controller order (see
// input.h, namespace gamepad); sticks are 0 (left) and 1 (right), each axis -1..1
// with y up.

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

namespace solvane::input {

// clang-format off
enum class Key {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Backspace, Tab,
  LeftShift, RightShift, LeftAlt, RightAlt, LeftControl, RightControl,
  Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

// "A", "a", "LeftShift", "leftshift", "Digit5", "5", "F12", "Up"...; nothing for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

void FeedKey(Key key, bool down);
void FeedMouseButton(int button, bool down);
void FeedPointer(glm::vec2 pixelPosition);
void FeedMouseDelta(glm::vec2 delta);
void FeedGamepadStick(int stick, glm::vec2 value);
void FeedGamepadButton(int button, bool down);
void FeedGamepadConnected(bool connected);

// One event as it was fed, for a recording of what the game saw (frontend/record).
struct FedEvent {
  enum class Kind { Key, MouseButton, Pointer, MouseDelta, Stick, PadButton, PadConnected };
  Kind kind = Kind::Key;
  int index = 0;       // the key (as its number), the mouse or pad button, the stick
  bool down = false;   // a key or button pressed; a gamepad connected
  glm::vec2 value{0};  // the pointer's position, the mouse's delta, the stick
};
// Hears every event fed from now on, in the order fed (null: none). It is
// called under the feed's lock, so it must not feed.
void SetFeedObserver(std::function<void(const FedEvent&)> observer);

}  // namespace solvane::input
