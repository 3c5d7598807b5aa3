#pragma once
// What the run loop needs from a front end that shows frames (the desktop
// window). Headless runs have no presenter, or an offscreen one for screenshots.

#include <string>

namespace solvane {

class Engine;

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Reads window events and feeds input; false once the window was closed.
  virtual bool PumpEvents() = 0;
  // Draws the engine's scenes and overlays and shows the frame.
  virtual void Present(Engine& engine) = 0;
  // Writes the last presented frame as a PNG; false (with an error line) on failure.
  virtual bool Screenshot(const std::string& path) = 0;
};

}  // namespace solvane
