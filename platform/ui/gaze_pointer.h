#pragma once
// The pointer of the stereo view. There the screen-space canvases are shown
// on a flat panel fixed in the world (see the front end's stereo view), and
// the pointer is where the gaze ray, the head's forward from the camera,
// meets that panel. While a gaze pointer is installed the event system hits
// the screen-space canvases at that point, laid out at the panel's pixel
// size, and the viewer's trigger presses like the left mouse button.

#include <functional>
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/screen.h"
#include "platform/ui/event_system.h"

namespace solvane::ui {

// A rectangle in the world that shows the screen-space canvases.
struct GazePanel {
  glm::vec3 center{0, 0, 2.5f};
  glm::vec3 right{1, 0, 0};      // unit, along the canvas's +x
  glm::vec3 up{0, 1, 0};         // unit, along the canvas's +y
  glm::vec2 size{2.9f, 1.6f};    // metres
  glm::ivec2 pixels{1280, 720};  // the canvases are laid out at this size

  // `distance` ahead of `eye` along the level part of `forward`, at the eye's
  // height, facing it, as wide as `horizontalDegrees` seen from there.
  static GazePanel InFrontOf(glm::vec3 eye, glm::vec3 forward, glm::ivec2 pixels, float distance = 2.5f,
                             float horizontalDegrees = 60);
};

// Where the ray meets the panel, in its pixels from the bottom-left (y up);
// none when the ray runs along the panel, points away or passes beside it.
std::optional<glm::vec2> PanelPointOf(const GazePanel& panel, const PointerRay& ray);

struct GazePointer {
  GazePanel panel;
  std::function<std::optional<PointerRay>()> gazeRay;  // none: no head to look from
};

// Installs (or with nullopt removes) the gaze pointer; also makes the gaze ray
// the pointer ray of world-space canvases while installed.
void SetGazePointer(std::optional<GazePointer> pointer);
const GazePointer* CurrentGazePointer();
// The gaze on the installed panel, in its pixels; none without a gaze pointer
// or when the gaze misses the panel.
std::optional<glm::vec2> GazePanelPoint();
// A play script's click at a point of the panel, taken in place of the gaze
// until the event system sees the release (so scripted clicks work the same
// with and without stereo).
void SetScriptedPanelPoint(std::optional<glm::vec2> point);
std::optional<glm::vec2> ScriptedPanelPoint();
// A point no control of the panel contains (the gaze is off it).
inline constexpr glm::vec2 kOffPanel{-1e6f, -1e6f};

// Lays the screen out at the panel's size while alive (nothing without a gaze pointer).
class PanelScreenScope {
 public:
  PanelScreenScope();
  explicit PanelScreenScope(glm::ivec2 pixels);
  ~PanelScreenScope();
  PanelScreenScope(const PanelScreenScope&) = delete;
  PanelScreenScope& operator=(const PanelScreenScope&) = delete;

 private:
  std::optional<ScreenState> saved_;
};

}  // namespace solvane::ui
