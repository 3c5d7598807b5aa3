#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/window/window_event.h"

struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace solvane {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Solvane";
  bool hidden = false;  // offscreen: frames are still drawn and can be saved
  bool vsync = true;
  bool resizable = true;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  ~Window();

  // False (with an error line) when there is no display or no GL 3.3 context.
  bool Open(const WindowOptions& options);
  bool isOpen() const { return window_ != nullptr; }
  void Close();

  // Events since the last call, translated.
  std::vector<WindowEvent> PollEvents();
  void SwapBuffers();
  void SetVsync(bool on);
  void SetMouseLocked(bool locked);
  // A new size at once, as a resize by the desktop would give (benchmarks, screenshots).
  void Resize(int width, int height);

  // Puts the game's screen settings (Screen::State(): sleep timeout and
  // brightness, set through platform/os) into effect as far as the desktop
  // allows, and writes a line for each one it cannot apply. PollEvents calls
  // it; a setting is applied once per change.
  void ApplyScreenSettings();

  int width() const { return width_; }
  int height() const { return height_; }
  glm::vec2 frameMouseDelta() const { return frameMouseDelta_; }

 private:
  // Drawable pixels per pointer unit: 1 in the window, the device pixel ratio on the page.
  float PixelRatio() const;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::vector<SDL_GameController*> pads_;
  int width_ = 0;
  int height_ = 0;
  glm::vec2 frameMouseDelta_{0};
  // What ApplyScreenSettings last put into effect (the desktop's own state before the first call).
  int appliedSleepTimeout_ = -3;
  float appliedBrightness_ = 1;
};

}  // namespace solvane
