#pragma once
// The screen the game draws on: its size in pixels, sleep timeout and
// brightness. The front end writes the size; headless it stays at the
// configured size so the UI lays out the same with and without a window.

namespace solvane {

struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 160;
  int sleepTimeout = -2;  // seconds; -1 never sleep, -2 the system setting
  float brightness = 1;   // 0..1
};

namespace Screen {
ScreenState& State();
inline int width() { return State().width; }
inline int height() { return State().height; }
}  // namespace Screen

}  // namespace solvane
