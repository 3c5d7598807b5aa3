// A panel moves below a top banner that covers most of its width, and back.

#include <gtest/gtest.h>

#include "platform/ads/banner_clearance.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/network.h"
#include "platform/async/dispatcher.h"
#include "platform/core/screen.h"
#include "platform/os/focus.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace solvane::test {

using ads::AdPosition;
using ads::AdSize;
using ads::BannerView;

// Builds a small UI scene with two objects that react to the banner in different ways. The
// deterministic mode is the first member, so it is in force before the engine is constructed.
class BannerClearanceTest : public ::testing::Test {
  const async::Dispatcher::ScopedDefaultMode deterministic_{async::Dispatcher::Mode::Deterministic};

 protected:
  void SetUp() override {
    saved_ = Screen::State();
    ads::MobileAdsEventExecutor::Update();
  }
  // Screen state and focus outlive the fixture, so both are put back for the tests that follow.
  void TearDown() override {
    Screen::State() = saved_;
    os::FeedFocus(true);
  }
  // Steps the engine by a fixed 0.1 s, so the result does not depend on how fast the machine runs.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.1f);
  }
  // A full-screen panel under a canvas scaled as the hub's, with a bar at its top.
  SceneNode* Panel() {
    auto c = SceneNode::CreateDetached("Canvas");
    c->AddComponent<ui::Canvas>();
    auto* scaler = c->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    SceneNode* canvas = engine.Attach(std::move(c), scene);
    auto p = SceneNode::CreateDetached("Panel");
    p->AddComponent<ui::RectTransform>()->SetStretch();
    p->AddComponent<ads::BannerClearance>();
    // A label under the bar, as the VR switch's warning: it follows the bar down.
    auto w = SceneNode::CreateDetached("Warning");
    auto* rt = w->AddComponent<ui::RectTransform>();
    // Anchored and pivoted at the top centre: its top edge lies 90 canvas units below the canvas's
    // top, and it is 44 units high.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -90};
    rt->sizeDelta = {600, 44};
    // Moves as a whole and keeps its height, where the panel gives way at its top edge alone.
    w->AddComponent<ads::BannerClearance>()->moveWhole = true;
    warning = engine.Attach(std::move(w), *canvas);
    return engine.Attach(std::move(p), *canvas);
  }
  SceneNode* warning = nullptr;

  // A member only for its initialiser: members are built in the order declared, so the focus is
  // reset before the engine exists.
  const bool focusReset = (os::ResetFocus(), true);
  Engine engine;
  Scene& scene = engine.CreateScene("Ui", 0);
  ads::Network network{engine};
  ScreenState saved_;
};

// Each case builds its own canvas, shows a banner, compares both objects with the banner's
// computed rectangle, then destroys the banner and expects them back.
TEST_F(BannerClearanceTest, AnUprightScreenMovesThePanelBelowTheBannerAndAWideOneLeavesIt) {
  struct Case {
    int width, height;
    AdPosition position;
    bool moves;
  };
  const Case cases[] = {
      {720, 1280, AdPosition::Top, true},
      {720, 1280, AdPosition::TopLeft, true},
      {720, 1280, AdPosition::Bottom, false},
      {1280, 720, AdPosition::Top, false},  // room on either side
  };
  for (const Case& c : cases) {
    Screen::State().width = c.width;
    Screen::State().height = c.height;
    SceneNode* panel = Panel();
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), c.position);
    banner->LoadAd({});
    // Gives the load 0.6 s of engine time; the assertion below stops the test if the banner is
    // still not showing.
    Frames(6);
    ASSERT_TRUE(banner->state().onScreen());
    const ads::ScreenRect b = ads::BannerScreenRect(AdSize::Banner(), c.position, float(c.width), float(c.height));
    const ui::Rect r = ui::ScreenRectOf(*panel);
    // The banner's y is measured down from the top, while the panel's rectangle has its top at
    // max.y, so the banner's lower edge is subtracted from the screen height.
    const float drop = c.moves ? b.y + b.height : 0;
    EXPECT_NEAR(r.max.y, float(c.height) - drop, 0.01f) << c.width << ": the top below the banner";
    EXPECT_FLOAT_EQ(r.min.y, 0) << "the bottom edge stays";
    // The label's offset and height are in canvas units, so they are scaled to pixels before
    // comparing; `drop` already is in pixels.
    const float scale = ui::CanvasScaleOf(*warning);
    const ui::Rect w = ui::ScreenRectOf(*warning);
    EXPECT_NEAR(w.max.y, float(c.height) - 90 * scale - drop, 0.01f) << c.width << ": the label follows";
    EXPECT_NEAR(w.height(), 44 * scale, 0.01f) << "and keeps its size";
    banner->Destroy();
    Frames(2);
    EXPECT_FLOAT_EQ(ui::ScreenRectOf(*panel).max.y, float(c.height)) << "back in its place";
    EXPECT_FLOAT_EQ(panel->GetComponent<ads::BannerClearance>()->inset(), 0);
    // The parent is the canvas, so the label goes with the panel and the next case starts without
    // either.
    engine.Destroy(*panel->parent());
    Frames(1);
  }
}

}  // namespace solvane::test
