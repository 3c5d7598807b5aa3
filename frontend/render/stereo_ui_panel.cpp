#include "frontend/render/stereo_ui_panel.h"

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/viewer/viewer.h"

namespace solvane {

namespace {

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

}  // namespace

glm::mat4 HeadPose(const Camera& camera, const glm::quat& /*head*/) {
  return camera.transform().localToWorldMatrix();
}

StereoUiPanel::~StereoUiPanel() {
  Drop();
  target_.Release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool StereoUiPanel::Init() {
  if (!quad_.Build("stereo ui panel", kQuadVertex, kQuadFragment)) return false;
  glGenVertexArrays(1, &vao_);
  return true;
}

glm::ivec2 StereoUiPanel::PixelSizeFor(const Engine& engine, glm::ivec2 fallback) {
  std::optional<glm::ivec2> size;
  engine.ForEachNode(false, [&](SceneNode& n) {
    auto* canvas = n.GetComponent<ui::Canvas>();
    if (!canvas || !canvas->enabled() || canvas->renderMode == ui::RenderMode::WorldSpace ||
        ui::RootCanvasNodeOf(n) != &n)
      return true;
    auto* scaler = n.GetComponent<ui::CanvasScaler>();
    if (scaler && scaler->uiScaleMode == ui::ScaleMode::ScaleWithScreenSize &&
        scaler->referenceResolution.x >= 1 && scaler->referenceResolution.y >= 1)
      size = glm::ivec2(glm::round(scaler->referenceResolution));
    return !size;
  });
  // Bounded so a stray reference size cannot ask for a huge texture.
  return glm::clamp(size.value_or(fallback), glm::ivec2(16), glm::ivec2(4096));
}

void StereoUiPanel::Place(const Engine& engine, const Camera& camera, glm::ivec2 fallbackPixels) {
  const glm::ivec2 pixels = PixelSizeFor(engine, fallbackPixels);
  if (!placed_ || anchor_.Get() != &camera || pixels != panel_.pixels) {
    // The start pose, not the head: the panel stays where the player first faced.
    panel_ = ui::GazePanel::InFrontOf(camera.transform().position(), camera.transform().forward(), pixels,
                                      kDistance, kHorizontalDegrees);
    anchor_ = &camera;
    placed_ = true;
  }
  ui::GazePointer pointer;
  pointer.panel = panel_;
  pointer.gazeRay = [camera = Ref<Camera>(&camera)]() -> std::optional<ui::PointerRay> {
    const Camera* c = camera.Get();
    if (!c) return std::nullopt;
    const glm::mat4 pose = HeadPose(*c, viewer::HeadRotation());
    return ui::PointerRay{glm::vec3(pose[3]), glm::normalize(glm::vec3(pose * glm::vec4(0, 0, 1, 0)))};
  };
  ui::SetGazePointer(std::move(pointer));
}

bool StereoUiPanel::Render(const Engine& engine, UiRenderer& ui, Batch2D& batch) {
  drawn_ = false;
  if (!placed_) return false;
  bool any = false;
  engine.ForEachNode(false, [&](SceneNode& n) {
    auto* canvas = n.GetComponent<ui::Canvas>();
    any = canvas && canvas->enabled() && canvas->renderMode != ui::RenderMode::WorldSpace;
    return !any;
  });
  if (!any) return false;
  const glm::ivec2 px = panel_.pixels;
  target_.Ensure(px.x, px.y, 0, false);
  glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  glViewport(0, 0, px.x, px.y);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  {
    const ui::PanelScreenScope screen(px);
    batch.Begin(px.x, px.y);
    ui.Draw(engine, batch, px.y);
    batch.End();
  }
  // Mipmaps keep the small text readable where the panel is minified in the eye.
  glBindTexture(GL_TEXTURE_2D, target_.color);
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
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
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

void StereoUiPanel::Drop() {
  if (placed_) ui::SetGazePointer(std::nullopt);
  placed_ = drawn_ = false;
  anchor_.Reset();
}

}  // namespace solvane
