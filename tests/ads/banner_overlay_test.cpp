// The window draws a loaded banner where its position places it, flat and in
// each eye of the stereo view, and turns a tap on it into its click. Needs an
// X display: DISPLAY, or Xvfb to start a private one.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/render/gl_presenter.h"
#include "frontend/window/virtual_display.h"
#include "platform/ads/banner_view.h"
#include "platform/core/screen.h"
#include "platform/render/image.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

// The window size a test runs at, one wide and one upright.
struct Size {
  int width, height;
};
// Found by GoogleTest through the type's namespace, so a failure prints "720x1280" instead of raw
// bytes.
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// Draws through a real presenter in a hidden window, reads the frame back from a screenshot and
// feeds clicks through SDL's event queue.
class BannerOverlay : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override {
    std::string why;
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on a working
    // presenter.
    if (!EnsureDisplay(&why)) GTEST_SKIP() << "banner overlay tests skipped: " << why;
    savedScreen_ = Screen::State();
    PresenterOptions o;
    o.window.width = GetParam().width;
    o.window.height = GetParam().height;
    o.window.hidden = true;
    o.window.vsync = false;
    // Fixed, as the expected positions are computed from the requested size.
    o.window.resizable = false;
    o.showFrameTime = false;
    o.audio = false;
    presenter = std::make_unique<GlPresenter>(o);
    if (!presenter->ok()) GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    // Records button names alone; a click that no overlay takes leaves the list empty.
    presenter->SetEventCallback([this](const WindowEvent& e) {
      if (e.type == WindowEvent::Type::Button) buttons.push_back(e.name);
    });
    // The id 7 comes back in the click's name, "banner-click:7".
    overlays.banners.push_back({7, ads::AdSize::Banner(), ads::AdPosition::Top, "unit-7", true});
  }
  void TearDown() override {
    // Destroyed here, while the engine and the button list its callback writes to are still alive.
    presenter.reset();
    Screen::State() = savedScreen_;
  }

  // Presents one frame with the current overlays and returns it as three-channel pixels. Tests
  // change `overlays` and call this before clicking, so that the presenter knows the new state.
  // The size in the file name keeps the two runs from overwriting each other's picture.
  ImageData Capture(const std::string& name) {
    presenter->SetOverlayState(overlays);
    presenter->Present(engine);
    const char* keep = std::getenv("SOLVANE_SCREENSHOT_DIR");
    const std::string path = (keep ? std::string(keep) : ::testing::TempDir()) + "/banner_" + name + "_" +
                             std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) +
                             ".png";
    EXPECT_TRUE(presenter->Screenshot(path));
    ImageData image = LoadImageFile(path, 3);
    EXPECT_EQ(image.width, GetParam().width);
    EXPECT_EQ(image.height, GetParam().height);
    return image;
  }
  // The sum of the three channels, from 0 to 765, at a point counted from the top-left and clamped
  // to the image. A result above 700 is nearly white, and one below 60 averages under 20 a
  // channel.
  static int Brightness(const ImageData& image, float x, float y) {
    const int px = std::clamp(int(x), 0, image.width - 1), py = std::clamp(int(y), 0, image.height - 1);
    const uint8_t* p = &image.pixels[(size_t(py) * size_t(image.width) + size_t(px)) * 3];
    return p[0] + p[1] + p[2];
  }
  // The buttons a left click at (x, y) from the top-left raises.
  std::vector<std::string> ClickAt(float x, float y) {
    // Emptied first, so the result holds what this click raised and nothing earlier.
    buttons.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = int(x);
    e.button.y = int(y);
    SDL_PushEvent(&e);
    presenter->PumpEvents();
    return buttons;
  }
  // Where the banner is in `area` (x, y, width, height of the window from the top-left).
  static ads::ScreenRect In(float x, float y, float w, float h) {
    // Placed as if the area were a whole screen, then shifted by the area's corner.
    ads::ScreenRect r = ads::BannerScreenRect(ads::AdSize::Banner(), ads::AdPosition::Top, w, h);
    r.x += x;
    r.y += y;
    return r;
  }

  ScreenState savedScreen_;
  std::unique_ptr<GlPresenter> presenter;
  Engine engine;
  OverlayState overlays;
  std::vector<std::string> buttons;
};

// A point of the banner's background: right of its text, away from its frame.
constexpr float kInsetRight = 8;

// Probes just inside and just outside the computed rectangle, in the picture and with clicks, so a
// banner drawn in one place but clickable in another fails.
TEST_P(BannerOverlay, FlatTheBannerSitsAtTheTopAndATapOnItIsItsClick) {
  const float w = float(GetParam().width), h = float(GetParam().height);
  const ads::ScreenRect r = In(0, 0, w, h);
  const ImageData image = Capture("flat");
  EXPECT_GT(Brightness(image, r.x + r.width - kInsetRight, r.y + r.height * 0.5f), 700) << "the banner";
  EXPECT_LT(Brightness(image, r.x + r.width * 0.5f, r.y + r.height + 6), 60) << "the world below it";
  EXPECT_LT(Brightness(image, r.x - 6, r.y + r.height * 0.5f), 60) << "beside it";
  const std::vector<std::string> click{"banner-click:7"};
  EXPECT_EQ(ClickAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f), click);
  // Two pixels inside the top right corner: the whole rectangle takes the tap, not just its text.
  EXPECT_EQ(ClickAt(r.x + r.width - 2, r.y + 2), click);
  EXPECT_TRUE(ClickAt(r.x + r.width * 0.5f, r.y + r.height + 4).empty())
      << "below it the game gets the click";

  // Destroyed, it is no longer in the overlays: not drawn, no click.
  overlays.banners.clear();
  const ImageData gone = Capture("gone");
  EXPECT_LT(Brightness(gone, r.x + r.width - kInsetRight, r.y + r.height * 0.5f), 60);
  EXPECT_TRUE(ClickAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f).empty());
}

TEST_P(BannerOverlay, InStereoEachEyeShowsTheBannerBelowTheViewerControls) {
  const float w = float(GetParam().width), h = float(GetParam().height);
  presenter->SetStereo(true);
  const ImageData image = Capture("stereo");
  const float top = presenter->ViewerCloseRect().y + presenter->ViewerCloseRect().h;
  for (int eye = 0; eye < 2; ++eye) {
    SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
    // Each eye's area is half the window's width and starts 12 pixels below the viewer's close
    // button. At a width of 720 the left eye spans 0 to 360 and the right one 360 to 720.
    const ads::ScreenRect r = In(float(eye) * w * 0.5f, top + 12, w * 0.5f, h - top - 12);
    EXPECT_GE(r.x, float(eye) * w * 0.5f);
    EXPECT_LE(r.x + r.width, float(eye + 1) * w * 0.5f) << "within its eye's half";
    EXPECT_GT(r.y, top) << "below the close and gear buttons";
    EXPECT_GT(Brightness(image, r.x + r.width - kInsetRight, r.y + r.height * 0.5f), 700);
    EXPECT_EQ(ClickAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f),
              std::vector<std::string>{"banner-click:7"});
  }
  // The banner must not take the close button's own clicks.
  EXPECT_EQ(ClickAt(presenter->ViewerCloseRect().x + 4, presenter->ViewerCloseRect().y + 4),
            std::vector<std::string>{"viewer-close"});
}

// The banner stays in `overlays` throughout, so it is what lies above that hides it or takes its
// taps.
TEST_P(BannerOverlay, AFullScreenAdCoversItAndAPanelTakesItsTaps) {
  const float w = float(GetParam().width), h = float(GetParam().height);
  const ads::ScreenRect r = In(0, 0, w, h);
  overlays.ad = {true, "interstitial", "unit-i", false};
  const ImageData covered = Capture("under_ad");
  EXPECT_LT(Brightness(covered, r.x + r.width - kInsetRight, r.y + r.height * 0.5f), 60);
  EXPECT_TRUE(ClickAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f).empty());

  // The ad is removed first, so the second half tests the panel alone.
  overlays.ad = {};
  overlays.adInspectorShown = true;
  // Called to present the panel before the click; the picture itself is not examined.
  Capture("under_panel");
  EXPECT_TRUE(ClickAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, BannerOverlay, ::testing::Values(Size{1280, 720}, Size{720, 1280}),
                         [](const auto& info) {
                           // Names the runs by size, as in "1280x720", in place of the default
                           // index.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace solvane
