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

#include "platform/ads/banner_view.h"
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
    panel_.Place(engine, *cam, {w, h});
    // Twice the eye pixels across the panel's angle keeps its text as sharp as the eye can show it.
    const float panelTan = 2 * std::tan(glm::radians(StereoUiPanel::kHorizontalDegrees * 0.5f));
    const float eyePixelsPerTan = float(ew) / std::max(lenses[0].right - lenses[0].left, 1e-3f);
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
  // Gaze reticle in each eye; it opens up over a control the trigger would press.
  const float radius = gazeOnControl ? 15.0f : 9.0f, dot = gazeOnControl ? 6.0f : 4.0f;
  // On each lens axis, where the head's forward ray meets the screen.
  const std::array<viewer::EyeLens, 2> lenses = StereoLenses(int(w), int(h));
  for (int i = 0; i < 2; ++i) {
    const glm::vec2 c(w * 0.5f * (float(i) + lenses[size_t(i)].centre.x),
                      h * (1 - lenses[size_t(i)].centre.y));
    const int n = 24;
    for (int k = 0; k < n; ++k) {
      float a0 = 6.2831853f * float(k) / float(n), a1 = 6.2831853f * float(k + 1) / float(n);
      batch_.Line(c + radius * glm::vec2(std::cos(a0), std::sin(a0)),
                  c + radius * glm::vec2(std::cos(a1), std::sin(a1)), 3, Color::White());
    }
    batch_.Quad({c.x - dot / 2, c.y - dot / 2, dot, dot}, Color::White());
  }
  // How to press, under each eye's view of the hub's panel (a world of its own has its own signs).
  if (panel_.placed() && renderer_.worldEmpty() && font_.loaded()) {
    const char* hint = "Look at a button and pull the trigger (or click) to press it";
    const float size = std::clamp(w / 60, 10.0f, 18.0f);
    const std::array<viewer::EyeLens, 2> hintLenses = StereoLenses(int(w), int(h));
    const viewer::ViewerProfile& profile = viewer::Viewer::Shared().deviceParams();
    for (int i = 0; i < 2; ++i) {
      // Low in what the lens shows, below the panel.
      const viewer::EyeLens& lens = hintLenses[size_t(i)];
      const float below = viewer::UndistortTan(profile, -lens.bottom) / lens.screenTan.y;
      const float visibleWidth = 2 * viewer::UndistortTan(profile, lens.right) / lens.screenTan.x * w * 0.5f;
      glm::vec2 m = font_.Measure(hint, size / font_.lineHeight());
      const float fit = std::min(1.0f, std::min(w * 0.46f, visibleWidth * 0.8f) / std::max(m.x, 1.0f));
      m *= fit;
      const float x = w * 0.5f * (float(i) + lens.centre.x) - m.x * 0.5f;
      const float y = h * (1 - lens.centre.y + below * 0.62f) - m.y;
      batch_.Quad({x - 8, y - 4, m.x + 16, m.y + 8}, Color{0, 0, 0, 0.55f});
      batch_.Text(font_, fontAtlas_, hint, x, y, size * fit, Color{1, 1, 1, 0.95f});
    }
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
    // Until then, a countdown where the close button will come.
    else if (const std::string countdown = AdCloseCountdown(o.ad); !countdown.empty())
      batch_.Text(font_, fontAtlas_, countdown, w - 20 - font_.Measure(countdown, 26 / font_.lineHeight()).x,
                  34, 26, Color{0.75f, 0.75f, 0.8f, 1});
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
