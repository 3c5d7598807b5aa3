#include "frontend/render/gl_presenter.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/ads/banner_view.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "platform/viewer/viewer.h"

namespace solvane {

namespace {

constexpr float kEyeSeparation = 0.064f;

const char* kLensVertex = R"(#version 330 core
out vec2 vPos;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vPos = p;
  gl_Position = vec4(p, 0.0, 1.0);
})";

// Barrel distortion: the lens of the viewer pulls the picture in, so each
// eye's image is pushed out by the inverse polynomial in the squared radius.
const char* kLensFragment = R"(#version 330 core
in vec2 vPos;
uniform sampler2D uEye;
uniform vec2 uK;
out vec4 fragColor;
void main() {
  float r2 = dot(vPos, vPos);
  float fit = 1.0 + uK.x + uK.y;
  vec2 src = vPos * (1.0 + uK.x * r2 + uK.y * r2 * r2) / fit;
  if (abs(src.x) > 1.0 || abs(src.y) > 1.0) { fragColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
  fragColor = vec4(texture(uEye, src * 0.5 + 0.5).rgb, 1.0);
})";

const Color kPanel{0.12f, 0.13f, 0.16f, 0.96f};
const Color kAccent{0.10f, 0.46f, 0.82f, 1};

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
#ifdef SOLVANE_DEVELOPMENT_BUILD
  o.showFrameTime = true;
#else
  o.showFrameTime = false;
#endif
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
  if (e.type == WindowEvent::Type::MouseButton && e.down && e.name == "left") {
    glm::vec2 p(e.mousePosition.x, float(window_.height() - 1) - e.mousePosition.y);
    auto hit = std::find_if(hits_.rbegin(), hits_.rend(), [&](const Hit& h) { return h.rect.Contains(p); });
    if (hit != hits_.rend()) {
      WindowEvent button;
      button.type = WindowEvent::Type::Button;
      button.name = hit->event;
      button.mousePosition = e.mousePosition;
      Emit(button);
      return;  // a click on a front-end control does not reach the game
    }
  }
  Emit(e);
}

PixelRect GlPresenter::ViewerCloseRect() const { return {12, 12, 48, 48}; }

PixelRect GlPresenter::ViewerGearRect() const { return {float(window_.width()) * 0.5f - 24, 12, 48, 48}; }

void GlPresenter::DrawWorldFlat(const Engine& engine, int w, int h, int samples) {
  const float scale = std::clamp(QualitySettings::current().resolutionScale, 0.25f, 1.0f);
  const int sw = std::max(1, int(float(w) * scale)), sh = std::max(1, int(float(h) * scale));
  scene_.Ensure(sw, sh, samples, true);
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(0, 0, sw, sh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : renderer_.cameras()) {
    renderer_.PrepareShadows(cam->transform().position(), cam->transform().forward(),
                             std::min(cam->farClipPlane, 150.0f));
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    int x = int(cam->rect.x * float(sw)), y = int(cam->rect.y * float(sh));
    int vw = std::max(1, int(cam->rect.z * float(sw))), vh = std::max(1, int(cam->rect.w * float(sh)));
    const ViewSetup view = SceneRenderer::ViewOf(*cam, x, y, vw, vh);
    renderer_.Draw(view);
    ui_.DrawWorld(engine, batch_, view);
  }
  GLuint source = scene_.fbo;
  if (samples > 1) {
    resolved_.Ensure(sw, sh, 0, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolved_.fbo;
  }
  frame_.Ensure(w, h, 0, false);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
  glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                    sw == w && sh == h ? GL_NEAREST : GL_LINEAR);
}

void GlPresenter::DrawWorldStereo(const Engine& engine, int w, int h) {
  const float scale = std::clamp(QualitySettings::current().resolutionScale, 0.25f, 1.0f);
  const int ew = std::max(1, int(float(w / 2) * scale)), eh = std::max(1, int(float(h) * scale));
  // The head is the main camera of the engine being drawn, else its first camera.
  Camera* cam = nullptr;
  for (Camera* c : renderer_.cameras())
    if (!cam && c->node().CompareTag("MainCamera")) cam = c;
  if (!cam && !renderer_.cameras().empty()) cam = renderer_.cameras().front();
  // The head turns the view on top of the camera's own pose.
  const glm::mat4 head = cam ? HeadPose(*cam, viewer::HeadRotation()) : glm::mat4(1);
  const glm::vec3 headForward = glm::normalize(glm::vec3(head * glm::vec4(0, 0, 1, 0)));
  const glm::vec3 headRight = glm::normalize(glm::vec3(head * glm::vec4(1, 0, 0, 0)));
  if (cam) {
    renderer_.PrepareShadows(cam->transform().position(), headForward, std::min(cam->farClipPlane, 150.0f));
    panel_.Place(engine, *cam, {w, h});
    panel_.Render(engine, ui_, batch_);
  } else {
    panel_.Drop();
  }
  for (int i = 0; i < 2; ++i) {
    eyes_[i].Ensure(ew, eh, 0, true);
    glBindFramebuffer(GL_FRAMEBUFFER, eyes_[i].fbo);
    glViewport(0, 0, ew, eh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) continue;
    const float offset = (i == 0 ? -0.5f : 0.5f) * kEyeSeparation;
    ViewSetup view = SceneRenderer::ViewOf(*cam, 0, 0, ew, eh, offset);
    view.view = glm::translate(glm::mat4(1), glm::vec3(-offset, 0, 0)) * WorldToRightHandedView(head);
    view.eye = glm::vec3(head[3]) + headRight * offset;
    renderer_.Draw(view);
    glBindFramebuffer(GL_FRAMEBUFFER, eyes_[i].fbo);
    glViewport(0, 0, ew, eh);
    // Before the panel: its clear parts still write depth, which would hide world canvases behind it.
    ui_.DrawWorld(engine, batch_, view);
    panel_.Draw(view);
  }
  frame_.Ensure(w, h, 0, false);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  lens_.Use();
  glUniform1i(lens_["uEye"], 0);
  glUniform2f(lens_["uK"], 0.22f, 0.24f);
  glBindVertexArray(emptyVao_);
  glActiveTexture(GL_TEXTURE0);
  for (int i = 0; i < 2; ++i) {
    glViewport(i * (w / 2), 0, w / 2, h);
    glBindTexture(GL_TEXTURE_2D, eyes_[i].color);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindVertexArray(0);
  glViewport(0, 0, w, h);
}

bool GlPresenter::Button(const PixelRect& r, const std::string& label, const std::string& event,
                         const Color& fill) {
  batch_.Quad(r, fill);
  batch_.Frame(r, 2, Color{1, 1, 1, 0.85f});
  if (font_.loaded()) {
    float size = std::min(r.h * 0.7f, 28.0f);
    glm::vec2 m = font_.Measure(label, size / font_.lineHeight());
    batch_.Text(font_, fontAtlas_, label, r.x + (r.w - m.x) * 0.5f, r.y + (r.h - m.y) * 0.5f, size,
                Color::White());
  }
  hits_.push_back({r, event});
  return true;
}

void GlPresenter::Panel(const std::string& title, const std::string& body, const std::string& closeEvent,
                        const std::string& closeLabel) {
  const float w = float(window_.width()), h = float(window_.height());
  batch_.Quad({0, 0, w, h}, Color{0, 0, 0, 0.55f});
  PixelRect p{w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f};
  batch_.Quad(p, kPanel);
  batch_.Quad({p.x, p.y, p.w, 6}, kAccent);
  batch_.Text(font_, fontAtlas_, title, p.x + 24, p.y + 24, 36, Color::White());
  batch_.Text(font_, fontAtlas_, body, p.x + 24, p.y + 84, 24, Color{0.85f, 0.87f, 0.9f, 1});
  if (!closeEvent.empty())
    Button({p.x + p.w - 172, p.y + p.h - 72, 148, 48}, closeLabel, closeEvent, kAccent);
}

void GlPresenter::DrawViewerOverlay(bool gazeOnControl) {
  const float w = float(window_.width()), h = float(window_.height());
  batch_.Quad({w * 0.5f - 2, 72, 4, h - 72}, Color{1, 1, 1, 0.8f});
  // Gaze reticle at each eye's centre; it opens up over a control the trigger would press.
  const float radius = gazeOnControl ? 15.0f : 9.0f, dot = gazeOnControl ? 6.0f : 4.0f;
  for (int i = 0; i < 2; ++i) {
    glm::vec2 c(w * 0.25f + w * 0.5f * float(i), h * 0.5f);
    const int n = 24;
    for (int k = 0; k < n; ++k) {
      float a0 = 6.2831853f * float(k) / float(n), a1 = 6.2831853f * float(k + 1) / float(n);
      batch_.Line(c + radius * glm::vec2(std::cos(a0), std::sin(a0)),
                  c + radius * glm::vec2(std::cos(a1), std::sin(a1)), 3, Color::White());
    }
    batch_.Quad({c.x - dot / 2, c.y - dot / 2, dot, dot}, Color::White());
  }
  PixelRect close = ViewerCloseRect(), gear = ViewerGearRect();
  const Color fill{0, 0, 0, 0.45f};
  batch_.Quad(close, fill);
  glm::vec2 a(close.x + 14, close.y + 14), b(close.x + close.w - 14, close.y + close.h - 14);
  batch_.Line(a, b, 4, Color::White());
  batch_.Line({a.x, b.y}, {b.x, a.y}, 4, Color::White());
  hits_.push_back({close, "viewer-close"});
  batch_.Quad(gear, fill);
  // A gear: a ring with eight teeth.
  glm::vec2 c(gear.x + gear.w * 0.5f, gear.y + gear.h * 0.5f);
  for (int k = 0; k < 24; ++k) {
    float a0 = 6.2831853f * float(k) / 24.0f, a1 = 6.2831853f * float(k + 1) / 24.0f;
    batch_.Line(c + 10.0f * glm::vec2(std::cos(a0), std::sin(a0)),
                c + 10.0f * glm::vec2(std::cos(a1), std::sin(a1)), 5, Color::White());
  }
  for (int k = 0; k < 8; ++k) {
    float a = 6.2831853f * float(k) / 8.0f;
    glm::vec2 d(std::cos(a), std::sin(a));
    batch_.Line(c + 11.0f * d, c + 17.0f * d, 5, Color::White());
  }
  hits_.push_back({gear, "viewer-gear"});
}

void GlPresenter::DrawBanner(const OverlayState::Banner& banner, const PixelRect& area, bool clickable) {
  const ads::ScreenRect s = ads::BannerScreenRect(banner.size, banner.position, area.w, area.h);
  const PixelRect r{area.x + s.x, area.y + s.y, s.width, s.height};
  if (r.w < 1 || r.h < 1) return;
  if (clickable) hits_.push_back({r, fmt::format("banner-click:{}", banner.id)});
  batch_.Quad(r, Color{0.97f, 0.97f, 0.96f, 1});
  batch_.Frame(r, std::max(1.0f, r.h * 0.02f), Color{0.55f, 0.57f, 0.6f, 1});
  if (!font_.loaded()) return;
  // Centred text of at most `size` pixels, smaller where it would not fit the banner's width.
  auto centred = [&](const std::string& text, float size, float y, const Color& color) {
    glm::vec2 m = font_.Measure(text, size / font_.lineHeight());
    if (m.x > r.w * 0.9f) {
      size *= r.w * 0.9f / m.x;
      m = font_.Measure(text, size / font_.lineHeight());
    }
    batch_.Text(font_, fontAtlas_, text, r.x + (r.w - m.x) * 0.5f, y < 0 ? r.y + (r.h - m.y) * 0.5f : y, size,
                color);
  };
  if (banner.testAd) {
    const float size = r.h * 0.2f;
    const glm::vec2 m = font_.Measure("Test Ad", size / font_.lineHeight());
    batch_.Quad({r.x, r.y, m.x + size * 0.8f, m.y + size * 0.3f}, Color{0.2f, 0.22f, 0.25f, 1});
    batch_.Text(font_, fontAtlas_, "Test Ad", r.x + size * 0.4f, r.y + size * 0.15f, size, Color::White());
  }
  const std::string title =
      banner.testAd ? fmt::format("This is a {}x{} test banner.", banner.size.width, banner.size.height)
                    : "Advertisement";
  const Color ink{0.1f, 0.1f, 0.12f, 1};
  // The unit id only where it can be read; a small banner gives the title the room.
  if (r.h * 0.17f < 11) return centred(title, r.h * 0.4f, -1, ink);
  centred(title, r.h * 0.3f, r.y + r.h * 0.26f, ink);
  centred(banner.unitId, r.h * 0.17f, r.y + r.h * 0.64f, Color{0.4f, 0.42f, 0.45f, 1});
}

void GlPresenter::DrawBanners(bool clickable) {
  const float w = float(window_.width()), h = float(window_.height());
  for (const OverlayState::Banner& banner : overlays_.banners) {
    if (!stereo_) {
      DrawBanner(banner, {0, 0, w, h}, clickable);
      continue;
    }
    // Each eye sees it in its own half, clear of the close and gear buttons at the top.
    const float top = ViewerCloseRect().y + ViewerCloseRect().h + 12;
    for (int eye = 0; eye < 2; ++eye)
      DrawBanner(banner, {float(eye) * w * 0.5f, top, w * 0.5f, h - top}, clickable);
  }
}

void GlPresenter::DrawOverlays() {
  const float w = float(window_.width()), h = float(window_.height());
  const OverlayState& o = overlays_;
  // A full-screen ad covers the banners; a panel dims them and takes the taps.
  const bool panelShown = o.consentFormShown || o.viewerScanShown || o.adInspectorShown;
  if (!o.ad.shown) {
    DrawBanners(!panelShown);
  } else {
    batch_.Quad({0, 0, w, h}, Color{0.05f, 0.05f, 0.07f, 1});
    const float size = std::min(40.0f, w / 24);
    batch_.Text(font_, fontAtlas_, FullScreenAdTitle(o.ad), w * 0.06f, h * 0.4f, size, Color::White());
    batch_.Text(font_, fontAtlas_, o.ad.unitId, w * 0.06f, h * 0.4f + size * 1.4f, size * 0.6f,
                Color{0.7f, 0.7f, 0.75f, 1});
    if (o.ad.canClose) Button({w - 76, 20, 56, 56}, "X", "ad-close", Color{0.3f, 0.3f, 0.3f, 1});
  }
  auto panel = [&](const OverlayPanelText& p, const char* closeEvent) {
    Panel(p.title, p.body, closeEvent, p.button);
  };
  if (o.consentFormShown) panel(kConsentPanel, "consent-close");
  if (o.viewerScanShown) panel(kViewerScanPanel, "viewer-scan-close");
  if (o.adInspectorShown) panel(kAdInspectorPanel, "ad-inspector-close");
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
  if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), int(row))) {
    Log::Error("Screenshot '{}': cannot write the file", path);
    return false;
  }
  return true;
}

}  // namespace solvane
