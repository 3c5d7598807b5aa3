/*
 * Shows the flat UI in a stereo view by drawing it into a texture and putting that texture on a
 * quad fixed in the world. Place chooses the layout size and angular width, anchors the panel and
 * installs the gaze pointer; Render then fills the texture, and Draw shows it only if the latest
 * Render succeeded. Init must succeed before Draw or DrawFloor, which share its vertex array. Drop
 * forgets the placement but keeps the GL objects, so a later Place can start again.
 */
#include "frontend/render/stereo_ui_panel.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/text/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/viewer/viewer.h"

namespace solvane {

namespace {

// The corners come from gl_VertexID, so no vertex buffer is needed: 0 to 3 give (0,0), (1,0),
// (0,1) and (1,1), the order a four-vertex triangle strip expects.
const char* kQuadVertex = R"(#version 330 core
uniform mat4 uViewProjection;
uniform vec3 uCenter, uHalfRight, uHalfUp;
out vec2 vUv;
void main() {
  vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : 0.0, gl_VertexID >= 2 ? 1.0 : 0.0);
  vUv = c;
  vec3 p = uCenter + uHalfRight * (c.x * 2.0 - 1.0) + uHalfUp * (c.y * 2.0 - 1.0);
  gl_Position = uViewProjection * vec4(p, 1.0);
})";

// The texture holds premultiplied colour (see the 2D batch's blending).
const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPanel;
out vec4 fragColor;
void main() { fragColor = texture(uPanel, vUv); })";

// The floor of an otherwise empty stereo world: tiles that fade into the sky's
// haze with distance, so the panel stands somewhere rather than in a void.
const char* kFloorVertex = R"(#version 330 core
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform float uRadius;
out vec3 vWorld;
void main() {
  vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
  vWorld = uCenter + vec3(c.x, 0.0, c.y) * uRadius;
  gl_Position = uViewProjection * vec4(vWorld, 1.0);
})";

// Tiles are one world unit wide. A line starts 0.47 from a tile's middle, so neighbouring tiles
// share one 0.06 wide. The fade is squared: halfway out the floor is a quarter haze, and from the
// radius outwards, corners included, it is pure haze.
const char* kFloorFragment = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uCenter;
uniform float uRadius;
uniform vec3 uHaze;
out vec4 fragColor;
void main() {
  vec2 tile = floor(vWorld.xz);
  float checker = mod(tile.x + tile.y, 2.0);
  vec2 edge = abs(fract(vWorld.xz) - 0.5);
  float line = step(0.47, max(edge.x, edge.y));
  vec3 color = mix(vec3(0.36, 0.38, 0.42), vec3(0.42, 0.44, 0.48), checker);
  color = mix(color, vec3(0.55, 0.58, 0.63), line);
  float fade = clamp(length(vWorld.xz - uCenter.xz) / uRadius, 0.0, 1.0);
  fragColor = vec4(mix(color, uHaze, fade * fade), 1.0);
})";

// The UI font's capital height per unit of size, from its 'H'.
float CapPerUnit() {
  // Measured on the first call only and kept for the rest of the run. A glyph without height falls
  // back to 0.73, so the result is always positive, as DegreesFor needs.
  static const float cap = [] {
    ui::Font& font = *ui::Font::Get("Arial.ttf");
    const ui::AtlasGlyph& h = font.Glyph('H');
    const float v = h.boxMax.y / ui::Font::kBakeSize;
    return v > 0 ? v : 0.73f;
  }();
  return cap;
}

}  // namespace

glm::mat4 HeadPose(const Camera& camera, const glm::quat& /*head*/) {
  return camera.transform().localToWorldMatrix();
}

// Drop comes first so the gaze pointer is removed with the panel. The GL context must still be
// current here.
StereoUiPanel::~StereoUiPanel() {
  Drop();
  target_.Release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool StereoUiPanel::Init() {
  if (!quad_.Build("stereo ui panel", kQuadVertex, kQuadFragment) ||
      !floor_.Build("stereo floor", kFloorVertex, kFloorFragment))
    return false;
  // No attributes are ever set on it, but the core profile refuses to draw without a bound vertex
  // array.
  glGenVertexArrays(1, &vao_);
  return true;
}

glm::ivec2 StereoUiPanel::PixelSizeFor(const Engine& engine, glm::ivec2 fallback) {
  std::optional<glm::ivec2> size;
  for (const ui::Canvas* canvas : ui::RootCanvases(engine)) {
    if (canvas->renderMode == ui::RenderMode::WorldSpace) continue;
    auto* scaler = canvas->GetComponent<ui::CanvasScaler>();
    if (scaler && scaler->uiScaleMode == ui::ScaleMode::ScaleWithScreenSize &&
        scaler->referenceResolution.x >= 1 && scaler->referenceResolution.y >= 1) {
      // The first match wins, in RootCanvases' order; later canvases with another reference size
      // are laid out at this one.
      size = glm::ivec2(glm::round(scaler->referenceResolution));
      break;
    }
  }
  // Bounded so a stray reference size cannot ask for a huge texture.
  return glm::clamp(size.value_or(fallback), glm::ivec2(16), glm::ivec2(4096));
}

float StereoUiPanel::DegreesFor(float panelUnits, float eyePixelsPerTan, float capPerUnit) {
  // Written as negated comparisons so that NaN takes the default width as well as zero and
  // negative values.
  if (!(eyePixelsPerTan > 0) || !(capPerUnit > 0) || !(panelUnits > 0)) return kHorizontalDegrees;
  // Eye pixels per canvas unit that the rule needs, then the panel's tangent width at that density.
  const float pixelsPerUnit = kMinCapEyePixels / (kSmallestTextUnits * capPerUnit);
  // With capPerUnit 0.73 the smallest capitals are 12.41 units tall and need 0.403 pixels per
  // unit. A 1920 unit panel at 600 pixels per tangent is then 1.29 wide in tangent, about 65.6
  // degrees. At 1000 it would be about 42, which the clamp raises to 64.
  const float tanWidth = panelUnits * pixelsPerUnit / eyePixelsPerTan;
  const float degrees = glm::degrees(2 * std::atan(tanWidth * 0.5f));
  return std::clamp(degrees, kHorizontalDegrees, kMaxHorizontalDegrees);
}

void StereoUiPanel::Place(const Engine& engine, const Camera& camera, glm::ivec2 fallbackPixels,
                          float eyePixelsPerTan) {
  const glm::ivec2 pixels = PixelSizeFor(engine, fallbackPixels);
  const float degrees =
      eyePixelsPerTan > 0 ? DegreesFor(float(pixels.x), eyePixelsPerTan, CapPerUnit()) : kHorizontalDegrees;
  // The panel moves only for a new camera, a new layout size or a width change above half a
  // degree. Smaller changes in eye resolution, and movement of the same camera, leave it where it
  // is.
  if (!placed_ || anchor_.Get() != &camera || pixels != panel_.pixels ||
      std::fabs(degrees - degrees_) > 0.5f) {
    degrees_ = degrees;
    // The start pose, not the head: the panel stays where the player first faced.
    panel_ = ui::GazePanel::InFrontOf(camera.transform().position(), camera.transform().forward(), pixels,
                                      kDistance, degrees_);
    anchor_ = &camera;
    placed_ = true;
  }
  ui::GazePointer pointer;
  pointer.panel = panel_;
  // Runs whenever the pointer is queried, so it reads the pose afresh and holds a Ref: a camera
  // that has gone gives no ray. Forward is the pose's +z, normalized because the matrix may carry
  // scale.
  pointer.gazeRay = [camera = Ref<Camera>(&camera)]() -> std::optional<ui::PointerRay> {
    const Camera* c = camera.Get();
    if (!c) return std::nullopt;
    const glm::mat4 pose = HeadPose(*c, viewer::HeadRotation());
    return ui::PointerRay{glm::vec3(pose[3]), glm::normalize(glm::vec3(pose * glm::vec4(0, 0, 1, 0)))};
  };
  ui::SetGazePointer(std::move(pointer));
}

bool StereoUiPanel::Render(const Engine& engine, UiRenderer& ui, Batch2D& batch, int maxTextureWidth) {
  // Cleared before any early return, so Draw cannot show an older texture when this call renders
  // nothing.
  drawn_ = false;
  if (!placed_) return false;
  bool any = false;
  for (const ui::Canvas* canvas : engine.FindObjectsOfType<ui::Canvas>()) {
    // Each node's first canvas speaks for the node.
    if (canvas->node().GetComponent<ui::Canvas>() != canvas) continue;
    any = canvas->enabled() && canvas->renderMode != ui::RenderMode::WorldSpace;
    if (any) break;
  }
  if (!any) return false;
  const glm::ivec2 px = panel_.pixels;
  // Laid out at the canvases' size, drawn at about twice the pixels the eyes give the
  // panel: more would only be filtered away again.
  const int tw = std::clamp(maxTextureWidth, std::min(256, px.x), px.x);
  // The height follows the width to keep the aspect: a 1920 by 1080 layout limited to 960 gives
  // 960 by 540. A limit of 100 is raised to 256, giving 256 by 144.
  const int th = std::max(1, int(std::lround(float(px.y) * float(tw) / float(px.x))));
  target_.Ensure(tw, th, 0, false);
  glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  glViewport(0, 0, tw, th);
  // Fully transparent, so parts of the panel without UI let the scene show through.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  {
    const ui::PanelScreenScope screen(px);
    // The batch works in layout pixels while the viewport is tw by th, so a smaller texture scales
    // the picture without changing the layout.
    batch.Begin(px.x, px.y);
    ui.Draw(engine, batch, px.y);
    batch.End();
  }
  // Mipmaps keep the small text readable where the panel is minified in the eye.
  glBindTexture(GL_TEXTURE_2D, target_.color);
  // Must follow batch.End, because the smaller levels are built from the finished picture, and be
  // repeated for each new one. The framebuffer and viewport are not restored: the caller binds the
  // eye target before Draw.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  drawn_ = true;
  return true;
}

void StereoUiPanel::Draw(const ViewSetup& view) {
  if (!drawn_) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The whole quad writes depth, clear texels included, so whatever should be seen through the
  // panel has to be drawn before it.
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The colour is already multiplied by alpha; a GL_SRC_ALPHA factor would apply it twice and
  // darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  quad_.Use();
  const glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(quad_["uViewProjection"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniform3fv(quad_["uCenter"], 1, glm::value_ptr(panel_.center));
  const glm::vec3 halfRight = panel_.right * (panel_.size.x * 0.5f);
  const glm::vec3 halfUp = panel_.up * (panel_.size.y * 0.5f);
  glUniform3fv(quad_["uHalfRight"], 1, glm::value_ptr(halfRight));
  glUniform3fv(quad_["uHalfUp"], 1, glm::value_ptr(halfUp));
  glUniform1i(quad_["uPanel"], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target_.color);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void StereoUiPanel::DrawFloor(const ViewSetup& view, glm::vec3 under, const Color& haze) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  floor_.Use();
  const glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(floor_["uViewProjection"], 1, GL_FALSE, glm::value_ptr(vp));
  // With `under` at a height of 1.6 the floor lies at 0. It needs no placed panel.
  const glm::vec3 centre = under - glm::vec3(0, kEyeHeight, 0);
  glUniform3fv(floor_["uCenter"], 1, glm::value_ptr(centre));
  glUniform1f(floor_["uRadius"], 40.0f);
  glUniform3f(floor_["uHaze"], haze.r, haze.g, haze.b);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
}

void StereoUiPanel::Drop() {
  // Tested before the flag is cleared: a panel that was never placed leaves the current gaze
  // pointer alone.
  if (placed_) ui::SetGazePointer(std::nullopt);
  placed_ = drawn_ = false;
  anchor_.Reset();
}

}  // namespace solvane
