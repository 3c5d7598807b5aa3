// What the window draws over the game for the platform services: the viewer's
// close and gear buttons, banners, full-screen ads and the panels of the
// consent form, the viewer set-up and the ad inspector, with the tap targets
// each registers (an overlay takes every tap on it and on its backdrop).

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/render/gl_presenter.h"
#include "platform/ads/banner_view.h"
#include "platform/viewer/viewer.h"

namespace solvane {

namespace {

const Color kOverlayPanel{0.12f, 0.13f, 0.16f, 0.96f};
const Color kOverlayAccent{0.10f, 0.46f, 0.82f, 1};

}  // namespace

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
  hits_.push_back({{0, 0, w, h}, ""});
  PixelRect p{w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f};
  batch_.Quad(p, kOverlayPanel);
  batch_.Quad({p.x, p.y, p.w, 6}, kOverlayAccent);
  batch_.Text(font_, fontAtlas_, title, p.x + 24, p.y + 24, 36, Color::White());
  batch_.Text(font_, fontAtlas_, body, p.x + 24, p.y + 84, 24, Color{0.85f, 0.87f, 0.9f, 1});
  if (!closeEvent.empty())
    Button({p.x + p.w - 172, p.y + p.h - 72, 148, 48}, closeLabel, closeEvent, kOverlayAccent);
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
  if (!o.ad.shown) {
    DrawBanners(!OverlayCoversGame(o));
  } else {
    batch_.Quad({0, 0, w, h}, Color{0.05f, 0.05f, 0.07f, 1});
    hits_.push_back({{0, 0, w, h}, ""});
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
  if (o.viewerScanShown) {
    panel(kViewerScanPanel, "viewer-scan-close");
    // On a desktop nothing scans the viewer's code: the player picks the viewer
    // by name, below the text of the panel as Panel() lays it out; the one in use is marked.
    const PixelRect p{w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f};
    const float rows = float(std::max<size_t>(1, o.viewerProfiles.size()));
    const float rowH = std::clamp((p.h - 230) / rows - 10, 24.0f, 48.0f);
    for (size_t i = 0; i < o.viewerProfiles.size(); ++i)
      Button({p.x + 24, p.y + 150 + float(i) * (rowH + 10), std::min(p.w - 48, 440.0f), rowH},
             o.viewerProfiles[i], kViewerPickPrefix + std::to_string(i),
             int(i) == o.viewerProfileInUse ? kOverlayAccent : Color{0.25f, 0.27f, 0.3f, 1});
  }
  if (o.adInspectorShown) panel(kAdInspectorPanel, "ad-inspector-close");
}

}  // namespace solvane
