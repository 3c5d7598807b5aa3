#include "frontend/render/gl_presenter.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/stored_file.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "platform/viewer/viewer.h"

namespace solvane {

namespace {

const char* kLensVertex = R"(#version 330 core
out vec2 vPos;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vPos = p;
  gl_Position = vec4(p, 0.0, 1.0);
})";

// The lens pass: each pixel of an eye's half of the screen lies at a tangent off
// its lens axis; the lens shows it at the distorted tangent, so the eye's image
// is sampled there. What lies beyond the field of view or the image stays black.
const char* kLensFragment = R"(#version 330 core
in vec2 vPos;
uniform sampler2D uEye;
uniform vec2 uK;
uniform vec2 uCentre;
uniform vec2 uScreenTan;
uniform vec4 uFrustum;  // left, right, bottom, top tangents of the eye's image
uniform float uMaxTan;
out vec4 fragColor;
void main() {
  vec2 s = (vPos * 0.5 + 0.5 - uCentre) * uScreenTan;
  float r2 = dot(s, s);
  vec2 seen = s * (1.0 + uK.x * r2 + uK.y * r2 * r2);
  vec2 uv = (seen - uFrustum.xz) / (uFrustum.yw - uFrustum.xz);
  if (dot(seen, seen) > uMaxTan * uMaxTan || any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
    fragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  fragColor = vec4(texture(uEye, uv).rgb, 1.0);
})";

// The gaze rests on a control the trigger would press.
bool GazeOnControl(const Engine& engine) {
  if (!ui::CurrentGazePointer()) return false;
  const ui::PanelScreenScope screen;
  SceneNode* target = ui::ClickTargetAt(engine, ui::GazePanelPoint().value_or(ui::kOffPanel));
  if (!target) return false;
  auto* selectable = target->GetComponent<ui::Selectable>();
  return !selectable || selectable->IsInteractable();
}

}  // namespace

PresenterOptions DefaultPresenterOptions() {
  PresenterOptions o;
  // The player's frame rate is the ad controller's label; this box is for developers only.
  o.showFrameTime = false;
  return o;
}

GlPresenter::GlPresenter(PresenterOptions options) : options_(std::move(options)) {
  if (!window_.Open(options_.window)) return;
  if (!font_.Load(options_.fontPath)) Log::Warning("GlPresenter: no font; text will not be drawn");
  if (!batch_.Init() || !lens_.Build("lens", kLensVertex, kLensFragment)) return;
  if (font_.loaded())
    fontAtlas_ = batch_.UploadFontAtlas(font_.atlasSize(), font_.atlasSize(), font_.atlas().data());
  if (!renderer_.Init(&font_, fontAtlas_) || !panel_.Init()) return;
  glGenVertexArrays(1, &emptyVao_);
  audio_ = options_.audio ? OpenAudioDevice() : std::make_unique<NullAudioDevice>();
  Screen::State().width = window_.width();
  Screen::State().height = window_.height();
  ok_ = true;
}

GlPresenter::~GlPresenter() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  scene_.Release();
  resolved_.Release();
  frame_.Release();
  eyes_[0].Release();
  eyes_[1].Release();
  eyesResolved_[0].Release();
  eyesResolved_[1].Release();
  if (fontAtlas_) glDeleteTextures(1, &fontAtlas_);
}

void GlPresenter::Emit(const WindowEvent& e) {
  if (onEvent_) onEvent_(e);
}

bool GlPresenter::PumpEvents() {
  bool open = ok_;
  for (WindowEvent& e : window_.PollEvents()) {
    if (e.type == WindowEvent::Type::Quit) open = false;
    Inject(e);
  }
  return open;
}

void GlPresenter::Inject(const WindowEvent& e) {
  if (e.type == WindowEvent::Type::Resize) {
    Screen::State().width = e.size.x;
    Screen::State().height = e.size.y;
  }
#ifdef SOLVANE_DEVELOPMENT_BUILD
  // F3 shows the frame-time box in development builds.
  if (e.type == WindowEvent::Type::Key && e.down && e.name == "F3")
    options_.showFrameTime = !options_.showFrameTime;
#endif
  using T = WindowEvent::Type;
  const bool press = e.type == T::MouseButton || e.type == T::MouseMotion || e.type == T::MouseWheel;
  if (e.type == T::MouseButton && !e.down) {
    // A release belongs to whoever took the press.
    if (auto it = std::find(swallowedButtons_.begin(), swallowedButtons_.end(), e.name);
        it != swallowedButtons_.end()) {
      swallowedButtons_.erase(it);
      return;
    }
  } else if (press) {
    glm::vec2 p(e.mousePosition.x, float(window_.height() - 1) - e.mousePosition.y);
    auto hit = std::find_if(hits_.rbegin(), hits_.rend(), [&](const Hit& h) { return h.rect.Contains(p); });
    if (hit != hits_.rend()) {
      // Pointer motion over a control goes on to the game (hover, look); over a covering surface it stops.
      if (e.type == T::MouseMotion && !hit->event.empty()) return Emit(e);
      if (e.type == T::MouseButton) swallowedButtons_.push_back(e.name);
      if (e.type == T::MouseButton && e.name == "left" && !hit->event.empty()) {
        WindowEvent button;
        button.type = T::Button;
        button.name = hit->event;
        button.mousePosition = e.mousePosition;
        Emit(button);
      }
      return;  // a click on a front-end control or surface does not reach the game
    }
  }
  Emit(e);
}

PixelRect GlPresenter::ViewerCloseRect() const { return {12, 12, 48, 48}; }

PixelRect GlPresenter::ViewerGearRect() const { return {float(window_.width()) * 0.5f - 24, 12, 48, 48}; }

void GlPresenter::DrawWorldFlat(const Engine& engine, int w, int h, int samples) {
  const float scale = std::clamp(QualitySettings::current().resolutionScale, 0.25f, 1.0f);
  const int sw = std::max(1, int(float(w) * scale)), sh = std::max(1, int(float(h) * scale));
  // At the window's size without multisampling the world is drawn straight into the frame.
  const bool direct = samples <= 1 && sw == w && sh == h;
  frame_.Ensure(w, h, 0, true);
  gl::Target& target = direct ? frame_ : scene_;
  if (!direct) scene_.Ensure(sw, sh, samples, true);
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(0, 0, sw, sh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : renderer_.cameras()) {
    renderer_.PrepareShadows(cam->transform().position(), cam->transform().forward(),
                             std::min(cam->farClipPlane, 150.0f));
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    int x = int(cam->rect.x * float(sw)), y = int(cam->rect.y * float(sh));
    int vw = std::max(1, int(cam->rect.z * float(sw))), vh = std::max(1, int(cam->rect.w * float(sh)));
    const ViewSetup view = SceneRenderer::ViewOf(*cam, x, y, vw, vh);
    renderer_.PrepareViews(view.eye, view.projection * view.view);
    renderer_.Draw(view);
    ui_.DrawWorld(engine, batch_, view);
  }
  if (direct) return;
  GLuint source = scene_.fbo;
  if (samples > 1) {
    resolved_.Ensure(sw, sh, 0, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolved_.fbo;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
  glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                    sw == w && sh == h ? GL_NEAREST : GL_LINEAR);
}

std::array<viewer::EyeLens, 2> GlPresenter::StereoLenses(int w, int h) {
  const viewer::Viewer& v = viewer::Viewer::Shared();
  const viewer::ScreenMetres screen = viewer::PhoneScreen(v.deviceParams(), w, h, Screen::State().dpi);
  return {viewer::LensFor(v.deviceParams(), screen, 0), viewer::LensFor(v.deviceParams(), screen, 1)};
}

void GlPresenter::DrawWorldStereo(const Engine& engine, int w, int h) {
  const QualityLevel& quality = QualitySettings::current();
  const float scale = std::clamp(quality.eyeResolutionScale, 0.25f, 1.0f);
  const int samples = quality.stereoAntiAliasing > 1 ? quality.stereoAntiAliasing : 0;
  const viewer::ViewerProfile& profile = viewer::Viewer::Shared().deviceParams();
  const std::array<viewer::EyeLens, 2> lenses = StereoLenses(w, h);
  // Each eye's buffer holds its lens's view at the screen's pixel density on the
  // lens axis, but no more pixels than its half of the screen: on a tall screen
  // most of the half lies beyond the view.
  const viewer::EyeLens& lens = lenses[0];
  const float pxPerTanX = float(w / 2) / lens.screenTan.x, pxPerTanY = float(h) / lens.screenTan.y;
  const int ew = std::max(1, int(std::min((lens.right - lens.left) * pxPerTanX, float(w / 2)) * scale));
  const int eh = std::max(1, int(std::min((lens.top - lens.bottom) * pxPerTanY, float(h)) * scale));
  // The head is the main camera of the engine being drawn, else its first camera.
  Camera* cam = nullptr;
  for (Camera* c : renderer_.cameras())
    if (!cam && c->node().CompareTag("MainCamera")) cam = c;
  if (!cam && !renderer_.cameras().empty()) cam = renderer_.cameras().front();
  // The head turns the view on top of the camera's own pose.
  const glm::mat4 head = cam ? HeadPose(*cam, viewer::HeadRotation()) : glm::mat4(1);
  const glm::vec3 headForward = glm::normalize(glm::vec3(head * glm::vec4(0, 0, 1, 0)));
  const glm::vec3 headRight = glm::normalize(glm::vec3(head * glm::vec4(1, 0, 0, 0)));
  const float halfSeparation = profile.interLensDistance * 0.5f;
  if (cam) {
    renderer_.PrepareShadows(cam->transform().position(), headForward, std::min(cam->farClipPlane, 150.0f));
    // The panel's size follows from the pixels the eye gives it: the screen's
    // on the lens axis, or the eye buffer's when that holds fewer.
    const float eyePixelsPerTan =
        std::min(pxPerTanX, float(ew) / std::max(lenses[0].right - lenses[0].left, 1e-3f));
    panel_.Place(engine, *cam, {w, h}, eyePixelsPerTan);
    // Twice the eye pixels across the panel's angle keeps its text as sharp as the eye can show it.
    const float panelTan = 2 * std::tan(glm::radians(panel_.degrees() * 0.5f));
    panel_.Render(engine, ui_, batch_, int(2 * panelTan * eyePixelsPerTan));
    // One culling and one grass layout for both eyes: a frustum from a little
    // behind the head that holds both eyes' frusta.
    viewer::EyeLens both = lenses[0];
    both.left = std::min(lenses[0].left, lenses[1].left);
    both.right = std::max(lenses[0].right, lenses[1].right);
    both.bottom = std::min(lenses[0].bottom, lenses[1].bottom);
    both.top = std::max(lenses[0].top, lenses[1].top);
    const float back = halfSeparation / std::max(std::min(-both.left, both.right), 1e-3f);
    const glm::mat4 cullView =
        glm::translate(glm::mat4(1), glm::vec3(0, 0, -back)) * WorldToRightHandedView(head);
    renderer_.PrepareViews(
        glm::vec3(head[3]),
        viewer::EyeProjection(both, cam->nearClipPlane, cam->farClipPlane + back) * cullView);
  } else {
    panel_.Drop();
  }
  for (int i = 0; i < 2; ++i) {
    eyes_[i].Ensure(ew, eh, samples, true);
    glBindFramebuffer(GL_FRAMEBUFFER, eyes_[i].fbo);
    glViewport(0, 0, ew, eh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) continue;
    const float offset = (i == 0 ? -1.0f : 1.0f) * halfSeparation;
    ViewSetup view = SceneRenderer::ViewOf(*cam, 0, 0, ew, eh, offset);
    view.view = glm::translate(glm::mat4(1), glm::vec3(-offset, 0, 0)) * WorldToRightHandedView(head);
    view.projection = viewer::EyeProjection(lenses[size_t(i)], cam->nearClipPlane, cam->farClipPlane);
    view.eye = glm::vec3(head[3]) + headRight * offset;
    renderer_.Draw(view);
    glBindFramebuffer(GL_FRAMEBUFFER, eyes_[i].fbo);
    glViewport(0, 0, ew, eh);
    if (renderer_.worldEmpty())
      panel_.DrawFloor(view, cam->transform().position(), renderer_.HorizonColor(view));
    // Before the panel: its clear parts still write depth, which would hide world canvases behind it.
    ui_.DrawWorld(engine, batch_, view);
    panel_.Draw(view);
    if (samples) {
      eyesResolved_[i].Ensure(ew, eh, 0, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, eyes_[i].fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, eyesResolved_[i].fbo);
      glBlitFramebuffer(0, 0, ew, eh, 0, 0, ew, eh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  }
  frame_.Ensure(w, h, 0, true);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  lens_.Use();
  glUniform1i(lens_["uEye"], 0);
  glUniform2f(lens_["uK"], profile.distortionK1, profile.distortionK2);
  glBindVertexArray(emptyVao_);
  glActiveTexture(GL_TEXTURE0);
  for (int i = 0; i < 2; ++i) {
    const viewer::EyeLens& lens = lenses[size_t(i)];
    glUniform2f(lens_["uCentre"], lens.centre.x, lens.centre.y);
    glUniform2f(lens_["uScreenTan"], lens.screenTan.x, lens.screenTan.y);
    glUniform4f(lens_["uFrustum"], lens.left, lens.right, lens.bottom, lens.top);
    glUniform1f(lens_["uMaxTan"], lens.maxTan);
    glViewport(i * (w / 2), 0, w / 2, h);
    glBindTexture(GL_TEXTURE_2D, samples ? eyesResolved_[i].color : eyes_[i].color);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindVertexArray(0);
  glViewport(0, 0, w, h);
}

void GlPresenter::Present(Engine& engine) {
  if (!ok_) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (lastPresent_) {
    frameMs_ = float(double(now - lastPresent_) * 1000.0 / double(SDL_GetPerformanceFrequency()));
    smoothedMs_ = smoothedMs_ == 0 ? frameMs_ : smoothedMs_ * 0.9f + frameMs_ * 0.1f;
  }
  lastPresent_ = now;
  const int w = window_.width(), h = window_.height();
  Screen::State().width = w;
  Screen::State().height = h;
  renderer_.ResetStats();
  renderer_.Collect(engine);
  const int aa = QualitySettings::current().antiAliasing;
  if (stereo_) {
    DrawWorldStereo(engine, w, h);
  } else {
    panel_.Drop();
    DrawWorldFlat(engine, w, h, aa > 1 ? aa : 0);
  }

  hits_.clear();
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glViewport(0, 0, w, h);
  batch_.Begin(w, h);
  // The stereo view has shown the screen-space canvases on its panel already.
  if (!stereo_) ui_.Draw(engine, batch_, h);
  if (uiDrawer_) {
    UiContext ui{batch_, font_, fontAtlas_, w, h, stereo_};
    uiDrawer_(ui);
  }
  if (stereo_) DrawViewerOverlay(GazeOnControl(engine));
  DrawOverlays();
  if (options_.showFrameTime && font_.loaded()) {
    std::string text =
        fmt::format("{:.1f} ms  {:.0f} fps", smoothedMs_, smoothedMs_ > 0 ? 1000.0f / smoothedMs_ : 0.0f);
    batch_.Quad({4, float(h) - 34, 190, 30}, Color{0, 0, 0, 0.5f});
    batch_.Text(font_, fontAtlas_, text, 10, float(h) - 32, 24, Color{0.6f, 1, 0.6f, 1});
  }
  batch_.End();
  Finish();
  if (audio_) audio_->Update(engine);
  // After the swap, so that the frame shown is not held back by it.
  renderer_.WarmUp();
}

void GlPresenter::Finish() {
  const int w = window_.width(), h = window_.height();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_.SwapBuffers();
}

void GlPresenter::PresentEmpty() {
  if (!ok_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_.width(), window_.height());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  window_.SwapBuffers();
}

bool GlPresenter::Screenshot(const std::string& path) {
  if (!ok_ || !frame_.fbo) {
    Log::Error("Screenshot '{}': no frame has been presented", path);
    return false;
  }
  const int w = frame_.width, h = frame_.height;
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4), flipped(pixels.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + ptrdiff_t(size_t(y) * row), row,
                flipped.begin() + ptrdiff_t(size_t(h - 1 - y) * row));
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  // Encoded in memory and written with every step checked: stb's own file
  // writer does not see a full disk and would leave a file of nothing.
  std::string png;
  const auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), std::size_t(size));
  };
  std::string error;
  if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), int(row)) || png.empty()) {
    Log::Error("Screenshot '{}': cannot encode the image", path);
    return false;
  }
  if (!WriteWholeFile(path, png, error)) {
    Log::Error("Screenshot '{}': {}", path, error);
    return false;
  }
  return true;
}

}  // namespace solvane
