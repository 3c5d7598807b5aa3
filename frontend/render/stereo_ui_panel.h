#pragma once
// The screen-space canvases in the stereo view. A flat screen's UI cannot be
// laid over two eyes, so it is rendered at the canvases' reference size into a
// texture and shown on a panel fixed in the world ahead of the camera, unlit
// and without fog; the gaze pointer (platform/ui/gaze_pointer.h) hits it there.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "frontend/render/batch2d.h"
#include "frontend/render/gl_util.h"
#include "frontend/render/scene_renderer.h"
#include "frontend/render/ui_renderer.h"
#include "platform/core/object.h"
#include "platform/ui/gaze_pointer.h"

namespace solvane {

class Camera;
class Engine;

// Where a camera with the head's rotation on top of its own looks from.
glm::mat4 HeadPose(const Camera& camera, const glm::quat& head);

class StereoUiPanel {
 public:
  static constexpr float kDistance = 2.5f;  // metres ahead of the camera
  // The panel's width seen from the camera when the eye's pixels are not
  // known. With them it is as wide as the reading rule asks (DegreesFor).
  static constexpr float kHorizontalDegrees = 64.0f;
  // The reading rule (docs/text-in-the-viewer.md): the smallest text a
  // panel's canvases use, kSmallestTextUnits canvas units, has capitals at
  // least kMinCapEyePixels eye pixels tall where the gaze meets it.
  static constexpr float kSmallestTextUnits = 17.0f;
  static constexpr float kMinCapEyePixels = 5.0f;
  // Beyond this a flat panel's edges lie so far aside that turning the head
  // to them costs more than the larger letters give.
  static constexpr float kMaxHorizontalDegrees = 110.0f;
  // The width in degrees that gives the rule's capital height to a panel of
  // `panelUnits` canvas units across, in an eye with `eyePixelsPerTan` pixels
  // per unit of view tangent at its lens centre; `capPerUnit` is the font's
  // capital height per unit of size.
  static float DegreesFor(float panelUnits, float eyePixelsPerTan, float capPerUnit);

  StereoUiPanel() = default;
  StereoUiPanel(const StereoUiPanel&) = delete;
  StereoUiPanel& operator=(const StereoUiPanel&) = delete;
  ~StereoUiPanel();
  bool Init();

  // The pixel size the screen-space canvases are laid out at on the panel:
  // the first scaled canvas's reference resolution, else `fallback`.
  static glm::ivec2 PixelSizeFor(const Engine& engine, glm::ivec2 fallback);

  // Anchors the panel ahead of `camera` when it is new, the panel was dropped
  // or its size changed, and installs the gaze pointer along the head from it.
  // With `eyePixelsPerTan` (see DegreesFor) it is sized by the reading rule.
  void Place(const Engine& engine, const Camera& camera, glm::ivec2 fallbackPixels,
             float eyePixelsPerTan = 0);
  // Its width seen from the camera, in degrees.
  float degrees() const { return degrees_; }
  // Renders the canvases into the panel's texture, at most `maxTextureWidth`
  // texels wide (the layout keeps its pixels); false when none is screen-space.
  bool Render(const Engine& engine, UiRenderer& ui, Batch2D& batch, int maxTextureWidth = 1 << 30);
  // Draws the panel into the bound eye target (depth tested).
  void Draw(const ViewSetup& view);
  // A tiled floor, fading into `haze`, at standing height under `under`: the
  // ground of a stereo view whose scene has no world of its own (the hub).
  static constexpr float kEyeHeight = 1.6f;
  void DrawFloor(const ViewSetup& view, glm::vec3 under, const Color& haze);
  // Stereo is off: the panel is forgotten and the gaze pointer removed.
  void Drop();

  bool placed() const { return placed_; }
  const ui::GazePanel& panel() const { return panel_; }

 private:
  gl::Program quad_, floor_;
  gl::Target target_;
  GLuint vao_ = 0;
  bool placed_ = false;
  float degrees_ = kHorizontalDegrees;
  bool drawn_ = false;  // this frame's texture holds canvases
  Ref<Camera> anchor_;
  ui::GazePanel panel_;
};

}  // namespace solvane
