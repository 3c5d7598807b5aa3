/*
 * Plays repeated starts of the app to check when the rating prompt shows, what it stores and which
 * events it records. Each start runs in its own engine over the fixture's store, so only stored
 * values carry from one start to the next. Later tests cover the encoding of the store address,
 * the promotion button, and the debug button that unlocks on its third press.
 */
#include "hub_fixture.h"

namespace solvane::test {

// A test sets action to the player's answer and then calls StartOnce once for each start; with no
// action the prompt is left open.
class RatingPrompt : public HubFixture {
 protected:
  // One start of the scene that holds the prompt; returns whether it showed.
  bool StartOnce() {
    // Local to the call, so the nodes go when it returns and the counters stay in prefs, as after
    // a real restart.
    Engine e;
    e.SetPrefs(&prefs);
    e.CreateScene("Start", 0);
    SceneNode* popup = e.CreateNode("RatePopup");
    // Hidden before the first step, so finding it active afterwards means that the component
    // showed it.
    popup->SetActive(false);
    rate = e.CreateNode("Rate")->AddComponent<RateAppPopup>();
    rate->popup = Ref<SceneNode>(popup);
    e.Step(0.02f);
    bool shown = popup->activeSelf();
    if (shown && action) action(*rate);
    e.Step(0.02f);
    return shown;
  }
  std::function<void(RateAppPopup&)> action;
  // Belongs to the engine of the running StartOnce and must not be used after that call returns.
  RateAppPopup* rate = nullptr;
};

// Closing the prompt at 5 leads to a second one at 10, and closing that one restarts the count.
// Start 15 is therefore the fifth of a new round, and its events end in 5 again.
TEST_F(RatingPrompt, ShowsOnTheFifthAndTenthStartsThenStartsOver) {
  action = [](RateAppPopup& r) { r.RatePopClose(); };
  std::vector<int> shownAt;
  for (int i = 1; i <= 15; ++i)
    if (StartOnce()) shownAt.push_back(i);
  EXPECT_EQ(shownAt, (std::vector<int>{5, 10, 15}));
  auto names = EventNames();
  EXPECT_EQ(names, (std::vector<std::string>{"total_app_open_5", "rate_popup_close_5", "total_app_open_10",
                                             "rate_popup_close_10", "total_app_open_5", "rate_popup_close_5"}));
  EXPECT_EQ(prefs.GetInt("PopupClosed"), 1);
}

// With no action the prompt is never closed, so the tenth start stays quiet while the count runs
// on to 12.
TEST_F(RatingPrompt, LeftOpenAtTheFifthItNeverShowsAgain) {
  std::vector<int> shownAt;
  for (int i = 1; i <= 12; ++i)
    if (StartOnce()) shownAt.push_back(i);
  EXPECT_EQ(shownAt, (std::vector<int>{5}));
  EXPECT_EQ(prefs.GetInt("AppOpensCount"), 12);
}

// The rating happens at start 5. Starts 6 to 8 neither count nor prompt, so the count stays at 5
// and one address is opened.
TEST_F(RatingPrompt, RatingOpensTheStorePageOnceAndStopsCounting) {
  action = [](RateAppPopup& r) { r.RatePopOk(); };
  for (int i = 1; i <= 8; ++i) StartOnce();
  EXPECT_EQ(prefs.GetInt("Rated"), 1);
  EXPECT_EQ(prefs.GetInt("AppOpensCount"), 5);
  auto opened = os::OpenedAddresses();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], StoreDetailsAddress(os::identifier()));
  // The line above builds its expected address with the same helper, so this one checks the form
  // on its own.
  EXPECT_NE(opened[0].find("/store/apps/details?id="), std::string::npos);
  EXPECT_EQ(EventNames().back(), "rate_pop_ok_5");
}

// "Rated" ends the prompt for good, so it must mean the store page was handed
// to the system: a refused address or an opener that cannot start leaves the
// player unrated, with an error line.
TEST_F(RatingPrompt, RatedIsStoredOnlyWhenTheStorePageWasHandedOver) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
  };
  // A copy taken before any case changes the settings, used to put them back after each case.
  const os::BuildSettings defaults = os::Build();
  for (const Case& c : {Case{"address refused",
                             [&] {
                               os::BuildSettings b = defaults;
                               b.storeScheme = "javascript";
                               os::SetBuildSettings(b);
                             }},
                        Case{"opener cannot start", [] {
                               os::SetUrlMode(os::UrlMode::Launch);
                               os::SetOpenerProgram("solvane-no-such-opener");
                             }}}) {
    SCOPED_TRACE(c.what);
    // Both cases share one store; without clearing it the second would not begin its count at 0
    // and reach the prompt at its fifth start.
    prefs.DeleteAll();
    LogCapture log;
    c.setUp();
    bool closed = false;
    action = [&](RateAppPopup& r) {
      r.RatePopOk();
      // Read inside the action because the popup is gone once StartOnce returns.
      closed = !r.popup->activeSelf();
    };
    for (int i = 1; i <= 5; ++i) StartOnce();
    // These settings reach beyond the fixture, so they are restored for the extra start below and
    // for later tests.
    os::SetBuildSettings(defaults);
    os::SetUrlMode(os::UrlMode::Record);
    os::SetOpenerProgram("xdg-open");
    EXPECT_FALSE(prefs.HasKey("Rated"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RateAppPopup: the store page could not be opened"));
    EXPECT_TRUE(closed) << "the prompt closes all the same";
    // The action holds a reference to closed, which ends with this pass of the loop.
    action = nullptr;
    StartOnce();
    EXPECT_EQ(prefs.GetInt("AppOpensCount"), 6) << "an unrated player is still counted";
  }
}

TEST_F(RatingPrompt, StoreAddressEncodesThePackageIdentifier) {
  EXPECT_EQ(PercentEncode("com.Halvorin.Quillmere"), "com.Halvorin.Quillmere");
  // Each UTF-8 byte is encoded by itself, so é becomes %C3%A9, and a space becomes %20 and not a
  // plus sign.
  EXPECT_EQ(PercentEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
  Engine e;
  e.CreateScene("Start", 0);
  e.CreateNode("Promo")->AddComponent<PromotionButton>()->ClickPromotionButton();
  EXPECT_EQ(EventNames().back(), "promotion-button-clicked");
  ASSERT_FALSE(os::OpenedAddresses().empty());
  EXPECT_EQ(os::OpenedAddresses().back(), StoreDetailsAddress("com.Halvorin.Quillmere"));
}

class DebugUnlock : public HubFixture {};

TEST_F(DebugUnlock, ThirdTapHidesTheButtonShowsTheObjectAndTurnsOnDebugLines) {
  Build();
  SceneNode* dbg = engine.CreateNode("Debugger");
  auto* debugger = dbg->AddComponent<Debugger>();
  auto* button = Child(dbg, "Button")->AddComponent<ui::Button>();
  SceneNode* unlocked = engine.CreateNode("Unlocked");
  unlocked->SetActive(false);
  debugger->unlockedObject = Ref<SceneNode>(unlocked);
  debugger->StartSceneManager = managerNode->GetComponent<StartSceneManager>();
  engine.Step(0.02f);
  button->Press();
  button->Press();
  // Two presses must change nothing, which fixes the threshold at exactly three.
  EXPECT_TRUE(button->node().activeSelf());
  EXPECT_FALSE(unlocked->activeSelf());
  EXPECT_FALSE(manager->isDebug);
  button->Press();
  EXPECT_FALSE(button->node().activeSelf());
  EXPECT_TRUE(unlocked->activeSelf());
  EXPECT_TRUE(manager->isDebug);
}

TEST_F(DebugUnlock, NoButtonIsReported) {
  LogCapture log;
  // The node has no button below it, so the error is expected from the first step.
  engine.CreateNode("Debugger")->AddComponent<Debugger>();
  engine.Step(0.02f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unlocker Button not found!"));
}

}  // namespace solvane::test
