/*
 * Owns an SDL window, its OpenGL context and the opened game controllers, and turns SDL's event
 * queue into plain WindowEvents. Open has to succeed before events are polled; each poll first
 * applies the screen settings, then drains the queue, updating the drawable size and the frame's
 * mouse motion on the way. Positions and deltas are scaled to drawable pixels and flipped so that
 * y grows upwards, which relies on the stored height being current.
 */
#include "frontend/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/os/application.h"

namespace solvane {

Window::~Window() { Close(); }

float Window::PixelRatio() const {
#if defined(__EMSCRIPTEN__)
  // The page reports the pointer in its own (CSS) pixels; the canvas draws in the device's.
  int w = 0, h = 0;
  // SDL gives the window size in page units while width_ is in drawable pixels: 2560 over 1280
  // gives 2. A width of 0 falls back to 1 to avoid dividing by zero.
  SDL_GetWindowSize(window_, &w, &h);
  return w > 0 ? float(width_) / float(w) : 1.0f;
#else
  return 1.0f;
#endif
}

bool Window::Open(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error("Window: cannot start video: {}", SDL_GetError());
    return false;
  }
#if defined(__EMSCRIPTEN__)
  // WebGL 2 is OpenGL ES 3.0; the page's canvas follows the page at its pixel ratio.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  constexpr Uint32 kPlatformFlags = SDL_WINDOW_ALLOW_HIGHDPI;
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  constexpr Uint32 kPlatformFlags = 0;
#endif
  // SDL reads the GL attributes when it creates the window and context, so they all have to be set
  // before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | kPlatformFlags | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (!window_) {
    Log::Error("Window: cannot create the window: {}", SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error("Window: no OpenGL 3.3 core context: {}", SDL_GetError());
    // The window exists by now, so Close destroys it and shuts down the subsystems started above;
    // the null context is skipped.
    Close();
    return false;
  }
  // The swap interval belongs to the current context, so the context is made current before vsync
  // is set.
  SDL_GL_MakeCurrent(window_, context_);
  SetVsync(options.vsync);
  // A hidden window keeps the size it was asked for; the drawable of a shown one may differ.
  width_ = options.width;
  height_ = options.height;
  if (!options.hidden) SDL_GL_GetDrawableSize(window_, &width_, &height_);
  return true;
}

// Releases in reverse order of dependence: controllers before their subsystem quits, the context
// before its window. The list and pointers are cleared, so a second call, such as the destructor's
// after an explicit Close, does nothing.
void Window::Close() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
  window_ = nullptr;
}

void Window::Resize(int width, int height) {
  if (!window_ || width < 1 || height < 1) return;
  SDL_SetWindowSize(window_, width, height);
  // Stored at once, so width() and height() are right before the size event has been polled.
  width_ = width;
  height_ = height;
}

void Window::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::SetVsync(bool on) {
  // Adaptive vsync first (late frames tear instead of waiting a whole interval).
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Reached with vsync on only when the driver refused the adaptive interval of -1; it then asks
  // for the ordinary interval of 1.
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetMouseLocked(bool locked) { SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE); }

void Window::ApplyScreenSettings() {
  if (!window_) return;
  const ScreenState& screen = Screen::State();
  if (screen.sleepTimeout != appliedSleepTimeout_) {
    // Recorded before acting, so that the log line appears once per change and not on every poll.
    appliedSleepTimeout_ = screen.sleepTimeout;
    // The desktop has a screen saver to hold off, but no per-program timeout.
    if (screen.sleepTimeout == os::kNeverSleep) {
      SDL_DisableScreenSaver();
      Log::Info("Window: the screen does not sleep while the game runs");
    } else {
      SDL_EnableScreenSaver();
      if (screen.sleepTimeout > 0)
        Log::Info("Window: the sleep timeout of {} s is ignored: the desktop's own timeout holds",
                  screen.sleepTimeout);
    }
  }
  // NaN differs from everything, itself included, so without the finite check it would be applied
  // again on every poll.
  if (screen.brightness != appliedBrightness_ && std::isfinite(screen.brightness)) {
    appliedBrightness_ = screen.brightness;
    // A phone's dimmest setting still shows the screen; a gamma of 0 would black out the desktop.
    const float gamma = 0.25f + 0.75f * std::clamp(screen.brightness, 0.0f, 1.0f);
    if (SDL_SetWindowBrightness(window_, gamma) != 0)
      Log::Info("Window: the screen brightness {:.2f} is ignored: {}", screen.brightness, SDL_GetError());
  }
}

namespace {

const char* MouseButtonName(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return "left";
    case SDL_BUTTON_MIDDLE:
      return "middle";
    case SDL_BUTTON_RIGHT:
      return "right";
    case SDL_BUTTON_X1:
      return "x1";
    default:
      return "x2";
  }
}

}  // namespace

std::vector<WindowEvent> Window::PollEvents() {
  ApplyScreenSettings();
  std::vector<WindowEvent> out;
  // The sum covers one call: it restarts here and grows with each motion event below.
  frameMouseDelta_ = glm::vec2(0);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    switch (e.type) {
      case SDL_QUIT:
        w.type = WindowEvent::Type::Quit;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // A held key sends repeated key-downs; continue goes on to the next SDL event, so nothing
        // is added to the list.
        if (e.key.repeat) continue;
        w.type = WindowEvent::Type::Key;
        w.name = SDL_GetKeyName(e.key.keysym.sym);
        w.down = e.type == SDL_KEYDOWN;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        w.type = WindowEvent::Type::MouseButton;
        w.name = MouseButtonName(e.button.button);
        w.down = e.type == SDL_MOUSEBUTTONDOWN;
        // SDL counts y from the top: at a height of 720 and a ratio of 1, row 0 becomes 719 and
        // row 719 becomes 0.
        w.mousePosition = {float(e.button.x) * PixelRatio(), float(height_ - 1 - e.button.y * PixelRatio())};
        break;
      case SDL_MOUSEMOTION:
        w.type = WindowEvent::Type::MouseMotion;
        w.mousePosition = {float(e.motion.x) * PixelRatio(), float(height_ - 1 - e.motion.y * PixelRatio())};
        w.mouseDelta = {float(e.motion.xrel) * PixelRatio(), float(-e.motion.yrel) * PixelRatio()};
        frameMouseDelta_ += w.mouseDelta;
        // Each event carries the sum so far: deltas of 3 and then 2 report 3 and then 5, so the
        // last motion event holds the whole frame's motion.
        w.frameMouseDelta = frameMouseDelta_;
        break;
      case SDL_MOUSEWHEEL:
        w.type = WindowEvent::Type::MouseWheel;
        w.value = e.wheel.preciseY;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // SDL sends button and axis events only for controllers that have been opened. Here
        // "which" is a device index, as SDL_GameControllerOpen expects.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
        w.type = WindowEvent::Type::GamepadConnection;
        w.down = true;
        w.gamepad = int(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
            SDL_GameControllerClose(*it);
            pads_.erase(it);
            break;
          }
        w.type = WindowEvent::Type::GamepadConnection;
        w.down = false;
        w.gamepad = int(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        w.type = WindowEvent::Type::GamepadButton;
        w.name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
        w.down = e.type == SDL_CONTROLLERBUTTONDOWN;
        w.gamepad = int(e.cbutton.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        w.type = WindowEvent::Type::GamepadAxis;
        w.name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis));
        // SDL's axis range is -32768 to 32767, so the lowest value would come out slightly below
        // -1 without the max.
        w.value = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
        w.gamepad = int(e.caxis.which);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          w.type = WindowEvent::Type::Focus;
          w.down = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
#if defined(__EMSCRIPTEN__)
        } else if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_SHOWN) {
          // A page hidden (another tab, the phone's home screen) is the game going to the background.
          w.type = WindowEvent::Type::Focus;
          w.down = e.window.event == SDL_WINDOWEVENT_SHOWN;
#endif
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Refreshed while the queue is being drained, so mouse events later in the same poll are
          // flipped with the new height.
          SDL_GL_GetDrawableSize(window_, &width_, &height_);
          w.type = WindowEvent::Type::Resize;
          w.size = {width_, height_};
        } else {
          continue;
        }
        break;
      default:
        continue;
    }
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace solvane
