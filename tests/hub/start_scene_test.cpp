/*
 * Drives the start scene through the hub fixture: currency and settings in the preference store,
 * app lookup, the panel menu, the debug log and the analytics sent on launch. Each test calls
 * Build() itself, so a case can write preferences first and see how start-up reacts to them. Most
 * then step one frame so that start-up has run before they look; the plain table lookups do
 * without it. Results are read back from the store, the labels and the manager's fields, which
 * have to agree.
 */
#include <climits>

#include "hub_fixture.h"
#include "game/wallet.h"

namespace solvane::test {

using Names = std::vector<std::string>;

TEST_F(HubFixture, FreshInstallSeedsTheStoreAndShowsTheMainViewWithFourCoins) {
  Build();
  engine.Step(0.02f);
  struct Row {
    const char* key;
    int value;
  } rows[] = {{"VRMode", 1},   {"Coins", 4},       {"Diamonds", 0},           {"Gamepad", 0},
              {"Automove", 0}, {"Showpointer", 1}, {"AutumnDemo1enabled", 1}, {"AutumnDemo2enabled", 1},
              {"MedievalEnv4enabled", 1}};
  // Presence is asserted apart from the value because Diamonds, Gamepad and Automove expect 0,
  // which a default for a missing key could also look like.
  for (auto& r : rows) {
    SCOPED_TRACE(r.key);
    ASSERT_TRUE(prefs.HasKey(r.key));
    EXPECT_EQ(prefs.GetInt(r.key), r.value);
  }
  EXPECT_TRUE(menuNode->FindChild("MainView")->activeSelf());
  EXPECT_FALSE(menuNode->FindChild("Consent")->activeSelf());
  EXPECT_EQ(coins->text, "4");
  EXPECT_EQ(diamonds->text, "0");
  EXPECT_EQ(reward->text, "d:h:m:s");
  EXPECT_EQ(manager->Coins, 4);
}

// Seeding goes by whether a key exists, not by its value: a stored balance of 0 coins stays 0 and
// does not become the starting 4. The unlock flag is the exception, going from 0 back to 1.
TEST_F(HubFixture, ExistingValuesAreKeptButTheFreeItemsAreUnlockedAgain) {
  prefs.SetInt("Coins", 0);
  prefs.SetInt("Diamonds", 7);
  prefs.SetInt("VRMode", 0);
  prefs.SetInt("Showpointer", 0);
  prefs.SetInt("AutumnDemo2enabled", 0);
  Build();
  engine.Step(0.02f);
  EXPECT_EQ(prefs.GetInt("Coins"), 0);
  EXPECT_EQ(prefs.GetInt("Diamonds"), 7);
  EXPECT_EQ(prefs.GetInt("VRMode"), 0);
  EXPECT_EQ(prefs.GetInt("Showpointer"), 0);
  EXPECT_EQ(prefs.GetInt("AutumnDemo2enabled"), 1);
  EXPECT_EQ(diamonds->text, "7");
}

TEST_F(HubFixture, UpdateCurrencyTakesOnlyTheExactLowerCaseNamesAndSaturates) {
  Build();
  engine.Step(0.02f);
  manager->UpdateCurrency("coins", 5);
  EXPECT_EQ(coins->text, "9");
  EXPECT_EQ(prefs.GetInt("Coins"), 9);
  manager->UpdateCurrency("Coins", 5);
  manager->UpdateCurrency("gems", 5);
  EXPECT_EQ(manager->Coins, 9);
  manager->UpdateCurrency("diamonds", -3);
  EXPECT_EQ(prefs.GetInt("Diamonds"), -3) << "a negative balance is allowed";
  // 9 + INT_MAX does not fit in an int, and signed overflow is undefined in C++, so the sum has to
  // be clamped before it is stored. Below, -3 + INT_MIN meets the lower limit in the same way.
  manager->UpdateCurrency("coins", INT_MAX);
  EXPECT_EQ(manager->Coins, INT_MAX) << "stops at the limit instead of wrapping";
  EXPECT_EQ(prefs.GetInt("Coins"), INT_MAX);
  manager->UpdateCurrency("diamonds", INT_MIN);
  EXPECT_EQ(manager->Diamonds, INT_MIN);
  EXPECT_EQ(SubtractSaturating(INT_MIN, 1), INT_MIN);
}

// An unknown app, an app name in the wrong case and an unknown detail ("Icon", where the real one
// is "AppIcon") all give an empty optional.
TEST_F(HubFixture, CheckAppDetailsAnswersFromTheFirstEntry) {
  Build();
  struct Row {
    const char* app;
    const char* detail;
    std::optional<std::string> text;
  } rows[] = {
      {"AutumnDemo1", "SceneName", "AutumnDemo1"}, {"AutumnDemo1", "AppTitle", "Autumn"},
      {"AutumnDemo1", "AppName", "AutumnDemo1"},   {"AutumnDemo1", "Icon", std::nullopt},
      {"Missing", "SceneName", std::nullopt},      {"autumndemo1", "SceneName", std::nullopt},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(std::string(r.app) + "/" + r.detail);
    auto d = manager->CheckAppDetails(r.app, r.detail);
    // Fatal on a mismatch, because the lines below dereference the optional.
    ASSERT_EQ(d.has_value(), r.text.has_value());
    if (r.text) {
      EXPECT_EQ(std::get<std::string>(*d), *r.text);
    }
  }
  auto icon = manager->CheckAppDetails("CoinHunt", "AppIcon");
  ASSERT_TRUE(icon && std::holds_alternative<AssetRef>(*icon));
  EXPECT_EQ(std::get<AssetRef>(*icon).path, "icons/coin.png");
}

// An item outside the table, the empty one included, falls back to "Start".
TEST_F(HubFixture, GetSceneNameKnowsOnlyItsTable) {
  Build();
  for (auto [item, scene] : std::vector<std::pair<std::string, std::string>>{
           {"QnQ", "QnQ"}, {"AutumnDemo5", "AutumnDemo5"}, {"CoinHunt", "Start"}, {"", "Start"}}) {
    manager->currentItem = item;
    EXPECT_EQ(manager->GetSceneName(), scene);
  }
}

TEST_F(HubFixture, MenuShowsOnePanelAndRemembersOneStep) {
  Build("MainView");
  // Left active before the first frame to prove that start-up hides the other panels.
  menuNode->FindChild("PopUp")->SetActive(true);
  engine.Step(0.02f);
  // Collects the names of all active children, so comparing with a one-element list also proves
  // that nothing else is showing.
  auto shown = [&] {
    Names out;
    for (auto& c : menuNode->children())
      if (c->activeSelf()) out.push_back(c->name());
    return out;
  };
  EXPECT_EQ(shown(), Names{"MainView"});
  menu->LastState();
  EXPECT_EQ(shown(), Names{"MainView"}) << "no previous state right after start";
  // A return is itself a remembered change: going back from PopUp to MainView makes PopUp the
  // previous state, so the next return leads there again.
  menu->ChangeState("PopUp");
  menu->LastState();
  EXPECT_EQ(shown(), Names{"MainView"});
  EXPECT_EQ(menu->previousState->name(), "PopUp");
  menu->LastState();
  EXPECT_EQ(shown(), Names{"PopUp"}) << "two returns toggle";
  // An unknown name hides everything and leaves no current state, but MainView is still remembered
  // as the previous one, so LastState() can bring a panel back.
  menu->ChangeState("MainView");
  menu->ChangeState("NoSuchPanel");
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(menu->currentState);
  menu->LastState();
  EXPECT_EQ(shown(), Names{"MainView"});
}

TEST_F(HubFixture, SecondAcceptShowsTheMainViewAgainAndRefreshesTheLabels) {
  Build();
  engine.Step(0.02f);
  menu->ChangeState("PopUp");
  // Written straight to the field, past UpdateCurrency(), so the label can only reach 12 through
  // the refresh in GDPRAccept().
  manager->Coins = 12;
  menu->GDPRAccept();
  EXPECT_TRUE(menuNode->FindChild("MainView")->activeSelf());
  EXPECT_EQ(coins->text, "12");
}

TEST_F(HubFixture, DebugLogKeepsEveryLineAndShowsThemWhenToggledOn) {
  Build();
  engine.Step(0.02f);
  EXPECT_FALSE(debugLog->node().activeSelf()) << "hidden after its start";
  debugLog->AddLog("A");
  debugLog->AddLog("B");
  EXPECT_EQ(debugLog->logOutput, "A\nB\n");
  EXPECT_EQ(logLabel->text, "A\nB\n");
  debugLog->ToggleLogVisibility();
  engine.Step(0.02f);
  EXPECT_TRUE(debugLog->node().activeSelf());
  EXPECT_EQ(debugLog->lastOutput, "A\nB\n");
  // Appending to the label's own text would give "overwrittenC"; the expected text shows that it
  // is rebuilt from logOutput.
  logLabel->text = "overwritten";
  debugLog->AddLog("C");
  EXPECT_EQ(logLabel->text, "A\nB\nC\n") << "a label written by someone else gets the whole log back";
}

TEST_F(HubFixture, LaunchOfAMiniGameReportsNoneForTheOptions) {
  Build();
  engine.Step(0.02f);
  // Both settings are on, so "none" below can only come from the item being a mini game.
  prefs.SetInt("VRMode", 1);
  prefs.SetInt("Showpointer", 1);
  manager->currentItem = "CoinHunt";
  firebase->LogSavedPrefsToAnalytics();
  const std::string p = os::productName();
  EXPECT_EQ(EventNames(), (Names{"option_minigame_CoinHunt_" + p, "option_vr_mode_none_" + p,
                                 "option_automove_none_" + p, "option_showpointer_none_" + p,
                                 "option_gamepad_none_" + p, "load_minigame"}));
}

TEST_F(HubFixture, LaunchOfAnEnvironmentReportsTheStoredSettings) {
  Build();
  engine.Step(0.02f);
  prefs.SetInt("VRMode", 2);  // only 1 counts as on
  prefs.SetInt("Automove", 0);
  prefs.SetInt("Showpointer", 1);
  prefs.DeleteKey("Gamepad");
  // With no item the name part is empty, which leaves two underscores in a row in the first event
  // name.
  manager->currentItem = "";
  firebase->LogSavedPrefsToAnalytics();
  const std::string p = os::productName();
  EXPECT_EQ(EventNames(), (Names{"option_minigame__" + p, "option_vr_mode_false_" + p,
                                 "option_automove_false_" + p, "option_showpointer_true_" + p,
                                 "option_gamepad_false_" + p, "load_minigame"}));
  firebase->LogItemBoughtEvent("Autumn Demo");
  EXPECT_EQ(EventNames().back(), "item_bought_Autumn Demo");
}

}  // namespace solvane::test
