// The banner's place on screen, its tap and its removal, and the script
// commands that see and tap it.

#include <gtest/gtest.h>

#include "platform/ads/banner_view.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/network.h"
#include "platform/async/dispatcher.h"
#include "platform/os/focus.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "script/run_line.h"

namespace solvane::test {
namespace {

using namespace solvane::ads;

// Checks the rectangle BannerScreenRect computes for a banner, then drives real BannerView objects
// on a running Network. The table test is pure arithmetic; the fixture tests create a banner, load
// it, and step the engine so that the load answer and the click events can arrive. Taps go in
// either by banner id through the network or through the banner-click script line, and both end in
// the same OnAdClicked event. Hiding, destroying or releasing the view takes the banner away from
// both routes, and the expect lines report whatever is still on screen.
TEST(BannerPlace, ThePositionNamesTheEdgeOrCornerAndThePhoneScaleSetsTheSize) {
  struct Case {
    AdPosition position;
    float width, height;
    ScreenRect expected;
    // Rows that leave the size out get the standard banner. The last row names 728 x 90: at scale
    // 2 it would be 1456 wide, so it shrinks to the screen's 720 and is about 89 high.
    AdSize size = AdSize::Banner();
  };
  const Case cases[] = {
      // A short side of 720 is twice a phone's 360: the banner is 640 x 100.
      {AdPosition::Top, 1280, 720, {320, 0, 640, 100}},
      {AdPosition::Top, 720, 1280, {40, 0, 640, 100}},
      {AdPosition::Bottom, 1280, 720, {320, 620, 640, 100}},
      {AdPosition::Bottom, 720, 1280, {40, 1180, 640, 100}},
      {AdPosition::TopLeft, 1280, 720, {0, 0, 640, 100}},
      {AdPosition::TopRight, 1280, 720, {640, 0, 640, 100}},
      {AdPosition::BottomLeft, 720, 1280, {0, 1180, 640, 100}},
      {AdPosition::BottomRight, 720, 1280, {80, 1180, 640, 100}},
      {AdPosition::Center, 1280, 720, {320, 310, 640, 100}},
      // A narrow screen: 180 is half a phone's width, and so is the banner.
      {AdPosition::Top, 180, 720, {10, 0, 160, 25}},
      // A banner wider than the phone scale allows is fitted to the screen's width.
      {AdPosition::Bottom, 720, 1280, {0, 1280 - 90 * 720 / 728.0f, 720, 90 * 720 / 728.0f}, {728, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdPositionName(c.position)) + " on " + std::to_string(int(c.width)) + "x" +
                 std::to_string(int(c.height)));
    // On 1280 x 720 the scale is 720 / 360 = 2. A centred x is then (1280 - 640) / 2 = 320, and a
    // bottom y is 720 - 100 = 620.
    const ScreenRect r = BannerScreenRect(c.size, c.position, c.width, c.height);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
  // Each name must survive the trip to a position and back, which ties the parser and the printer
  // to the same spelling.
  for (const char* name : {"top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"})
    EXPECT_EQ(AdPositionName(*ParseAdPosition(name)), name);
  EXPECT_FALSE(ParseAdPosition("middle"));
}

class BannerOnScreen : public ::testing::Test {
  // The taps are checked on the frame their answer arrives in.
  const async::Dispatcher::ScopedDefaultMode deterministic_{async::Dispatcher::Mode::Deterministic};

 protected:
  // Runs whatever earlier tests left in the executor's queue, so that it does not run in the
  // middle of this one.
  BannerOnScreen() { MobileAdsEventExecutor::Update(); }
  // Focus is shared by the whole process, so the app is left focused for the next test.
  ~BannerOnScreen() override { os::FeedFocus(true); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.1f);
  }
  // Runs one play-script line; "" when it is done, otherwise what it reported.
  std::string Run(const std::string& text) {
    return RunScriptLine(engine, text);
  }
  // Returns a banner that is already on screen. Its clicks go to the fixture's shared counter, so
  // a test with several banners needs a counter of its own to tell them apart.
  std::shared_ptr<BannerView> Loaded(AdPosition position) {
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), position);
    banner->OnAdClicked += [this] { clicks.fetch_add(1); };
    banner->LoadAd({});
    // Six frames are 0.6 s of game time, just past the default latency of 0.5 s.
    Frames(6);
    return banner;
  }

  // Members are built in the order they are declared, so the focus is reset before the network
  // below is constructed.
  const bool focusReset = (os::ResetFocus(), true);
  Engine engine;
  Network network{engine};
  // Atomic because click handlers run on the worker while the test reads the count on the main
  // thread.
  std::atomic<int> clicks{0};
};

TEST_F(BannerOnScreen, ATapOnALoadedBannerIsItsClickAndADestroyedOneIsGone) {
  auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::Bottom);
  banner->OnAdClicked += [this] { clicks.fetch_add(1); };
  const uint64_t id = banner->state().id;
  EXPECT_FALSE(network.ClickBanner(id)) << "not loaded yet: nothing on screen to tap";
  EXPECT_EQ(Run("expect-banner-shown"), "no banner is on screen");
  EXPECT_EQ(Run("banner-click"), "no banner is on screen");
  banner->LoadAd({});
  Frames(6);
  EXPECT_EQ(Run("expect-banner-shown"), "");
  EXPECT_EQ(Run("expect-banner-shown bottom"), "");
  // A failed expectation reports the banner that is there, not the one that was asked for.
  EXPECT_EQ(Run("expect-banner-shown top"), "banner \"unit-b\" at the bottom of the screen");
  EXPECT_EQ(Run("expect-banner-shown middle"), "unknown banner position \"middle\"");
  EXPECT_EQ(Run("expect-no-banner-shown"), "banner \"unit-b\" at the bottom of the screen");

  EXPECT_TRUE(network.ClickBanner(id));
  EXPECT_EQ(clicks.load(), 0) << "the click event comes on the worker";
  Frames(1);
  EXPECT_EQ(clicks.load(), 1);
  EXPECT_EQ(Run("banner-click"), "");
  Frames(1);
  EXPECT_EQ(clicks.load(), 2);
  EXPECT_FALSE(network.ClickBanner(id + 1000)) << "no such banner";

  banner->Hide();
  EXPECT_FALSE(network.ClickBanner(id)) << "a hidden banner takes no taps";
  EXPECT_EQ(Run("expect-no-banner-shown"), "");
  // Shown again first, so that the refused tap below is due to Destroy and not to the earlier
  // Hide.
  banner->Show();
  banner->Destroy();
  EXPECT_FALSE(network.ClickBanner(id));
  EXPECT_TRUE(network.Banners().empty()) << "off the screen for good";
  EXPECT_EQ(Run("expect-no-banner-shown"), "");
  // One more frame gives a stray click the time to arrive; the count must stay at 2.
  Frames(1);
  EXPECT_EQ(clicks.load(), 2);
}

TEST_F(BannerOnScreen, ATapGoesToTheBannerShownLastAndAReleasedBannerLeavesTheScreen) {
  auto first = Loaded(AdPosition::Top);
  auto second = Loaded(AdPosition::Bottom);
  std::atomic<int> secondClicks{0};
  second->OnAdClicked += [&] { secondClicks.fetch_add(1); };
  EXPECT_EQ(Run("banner-click"), "");
  Frames(1);
  EXPECT_EQ(secondClicks.load(), 1);
  EXPECT_EQ(clicks.load(), 1) << "both banners count on the fixture's counter; only the second was tapped";

  // Dropping the last shared pointer is enough to take a banner off the screen, without a call to
  // Destroy.
  second.reset();  // its last owner let it go
  EXPECT_EQ(Run("expect-banner-shown bottom"), "banner \"unit-b\" at the top of the screen");
  first.reset();
  EXPECT_EQ(Run("expect-no-banner-shown"), "");
}

}  // namespace
}  // namespace solvane::test
