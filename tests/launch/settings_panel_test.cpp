/*
 * Runs the settings panel without a real scene: a fixture builds four No/Yes button pairs under
 * one GameSettings component, and the tests read back colours, visibility, stored values and log
 * lines. Prefs are the shared state: a test seeds them, calls Build, then steps the engine so that
 * the components paint from what is stored. A press goes through setInt on a button, which writes
 * the pref and has the pair repainted through the wrapper on their parent node. Choose adds the
 * hub objects that decide whether the panel counts as belonging to a mini-game launch, and must
 * follow Build when it is given the panel.
 */
#include <gtest/gtest.h>

#include <map>

#include "hub/interstitial_loader.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "vr/button_manager.h"
#include "vr/game_settings.h"

namespace solvane::test {
namespace {

// HexToColor returns an optional, and it is dereferenced here during static initialisation, so
// this string has to parse before any test can run.
const Color kBlue = *ButtonManager::HexToColor("#1976D2");
const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};

class SettingsPanel : public ::testing::Test {
 protected:
  // Borrowed pointers into the scene. Once the panel is destroyed they are stale until the next
  // Build overwrites them.
  struct Switch {
    SceneNode* node = nullptr;
    ButtonManager* no = nullptr;
    ButtonManager* yes = nullptr;
  };

  SettingsPanel() { Log::SetStderrEnabled(false); }
  ~SettingsPanel() override { Log::SetStderrEnabled(true); }

  SceneNode* Child(SceneNode* parent, const std::string& name) {
    return engine.Attach(SceneNode::CreateDetached(name), *parent);
  }
  // Both buttons of a pair share one key and differ only in `yes`. The caption goes to the manager
  // and not to the Text child, so a label showing "Tak" or "Nie" proves that the manager copied it
  // there.
  ButtonManager* MakeButton(SceneNode* parent, const std::string& name, const std::string& key, bool yes) {
    SceneNode* b = Child(parent, name);
    b->AddComponent<ui::Image>();
    b->AddComponent<ui::Button>();
    Child(b, "Text")->AddComponent<ui::Text>();
    auto* m = b->AddComponent<ButtonManager>();
    m->prefVariableName = key;
    m->yesButton = yes;
    m->text = yes ? "Tak" : "Nie";
    return m;
  }
  Switch MakeSwitch(const std::string& key) {
    Switch s;
    s.node = Child(panel, key);
    // The wrapper sits on the parent of both buttons; a button without one above it still stores
    // its value but reports no wrapper.
    s.node->AddComponent<ButtonsManagerWrapper>();
    s.no = MakeButton(s.node, "ButtonManagerNo", key, false);
    s.yes = MakeButton(s.node, "ButtonManagerYes", key, true);
    return s;
  }
  // Can be called again after the old panel is destroyed, because every map entry and pointer is
  // replaced. The map keys double as pref names, so "Showpointer" must keep its lower-case p
  // although the field is ShowPointer.
  void Build() {
    panel = engine.CreateNode("GameSettings");
    for (const char* key : {"VRMode", "Automove", "Showpointer", "Gamepad"}) switches[key] = MakeSwitch(key);
    gamepadChecking = Child(panel, "GamepadChecking");
    settings = panel->AddComponent<GameSettings>();
    settings->VRMode = Ref<SceneNode>(switches["VRMode"].node);
    settings->Automove = Ref<SceneNode>(switches["Automove"].node);
    settings->ShowPointer = Ref<SceneNode>(switches["Showpointer"].node);
    settings->Gamepad = Ref<SceneNode>(switches["Gamepad"].node);
    settings->GamepadChecking = Ref<SceneNode>(gamepadChecking);
  }
  // The hub with `item` chosen; its launch screen shows `launchPanel` (none: another panel).
  void Choose(const std::string& item, SceneNode* launchPanel) {
    auto* manager = engine.CreateNode("StartSceneManager")->AddComponent<StartSceneManager>();
    manager->MiniAppsList = {{"CoinHunt"}};
    manager->currentItem = item;
    auto* screen = engine.CreateNode("InterstitialLoader")->AddComponent<InterstitialLoader>();
    // The launch screen still gets a valid panel here, just a different one, so the test covers a
    // mismatch and not an empty reference.
    screen->GameSettings = Ref<SceneNode>(launchPanel ? launchPanel : engine.CreateNode("OtherPanel"));
    manager->InterstitialLoader = Ref<InterstitialLoader>(screen);
  }
  static Color Background(const ButtonManager* b) { return b->GetComponent<ui::Image>()->color; }
  static const ui::Text& Label(const ButtonManager* b) {
    return *b->node().GetComponentInChildren<ui::Text>(true);
  }
  // Reads the node's own flag, not whether its parents are active too.
  static bool Visible(const SceneNode* n) { return n->activeSelf(); }

  Engine engine;
  // Bound from `engine`, so it must stay declared after it.
  Prefs& prefs = *engine.prefs();
  LogCapture log;
  SceneNode* panel = nullptr;
  SceneNode* gamepadChecking = nullptr;
  GameSettings* settings = nullptr;
  std::map<std::string, Switch> switches;
};

// Yes is highlighted for exactly 1. A stored 2 is not treated as "on", and a missing value looks
// the same as 0.
TEST_F(SettingsPanel, OnlyAStoredOneHighlightsTheYesButton) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    bool yesHighlighted;
  };
  for (const Case& c :
       {Case{"0", 0, false}, Case{"1", 1, true}, Case{"2", 2, false}, Case{"missing", {}, false}}) {
    SCOPED_TRACE(c.what);
    // Without this the "missing" case would read the 2 left by the case before it and pass without
    // testing an absent key.
    prefs.DeleteAll();
    // With VR off this switch would be hidden, so VR is kept on throughout.
    prefs.SetInt("VRMode", 1);
    if (c.stored) prefs.SetInt("Showpointer", *c.stored);
    Build();
    engine.Step(0.02f);
    const Switch& s = switches["Showpointer"];
    const ButtonManager* on = c.yesHighlighted ? s.yes : s.no;
    const ButtonManager* off = c.yesHighlighted ? s.no : s.yes;
    EXPECT_EQ(Background(on), kBlue);
    EXPECT_EQ(Label(on).color, kWhite);
    EXPECT_EQ(Background(off), kWhite);
    EXPECT_EQ(Label(off).color, kBlack);
    EXPECT_EQ(Label(s.yes).text, "Tak");
    EXPECT_EQ(Label(s.no).text, "Nie");
    // Build creates a new GameSettings node on each pass, so the old one has to go first.
    engine.Destroy(*panel);
    engine.Step(0.02f);
  }
}

TEST_F(SettingsPanel, PressingYesStoresOneAndRepaintsThePairAtOnce) {
  prefs.SetInt("VRMode", 1);
  prefs.SetInt("Automove", 0);
  Build();
  engine.Step(0.02f);
  const Switch& s = switches["Automove"];
  ASSERT_EQ(Background(s.no), kBlue);
  log.Clear();
  // No Step follows, so the checks below hold only if setInt stores and repaints both buttons
  // before it returns.
  s.yes->setInt(1);
  EXPECT_EQ(prefs.GetInt("Automove", -1), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Pref updated"));
  EXPECT_EQ(Background(s.yes), kBlue);
  EXPECT_EQ(Label(s.yes).color, kWhite);
  EXPECT_EQ(Background(s.no), kWhite);
  EXPECT_EQ(Label(s.no).color, kBlack);
  EXPECT_EQ(s.yes->color, kBlue);
}

TEST_F(SettingsPanel, ButtonWithoutAWrapperStillStoresItsValue) {
  SceneNode* lone = engine.CreateNode("Lone");
  auto* b = MakeButton(lone, "ButtonManagerYes", "Gamepad", true);
  engine.Step(0.02f);
  log.Clear();
  b->setInt(1);
  // The default of 0 differs from the expected 1, so a value that was never written fails the
  // check.
  EXPECT_EQ(prefs.GetInt("Gamepad", 0), 1);
  EXPECT_FALSE(log.Contains("Pref updated"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "ButtonsManagerWrapper: none"));
}

TEST_F(SettingsPanel, HexToColorReadsSixDigitsAndRefusesFewer) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  // Every '#' is dropped wherever it stands, so "##ff#00ff" becomes ff00ff, which is (1, 0, 1).
  // Digits after the sixth are ignored: the 80 in "#FFFFFF80" does not become alpha. "#12x456" has
  // six characters but one is no hex digit, so it is refused like the short strings.
  for (const Case& c : {Case{"#1976D2", Color{0x19 / 255.0f, 0x76 / 255.0f, 0xD2 / 255.0f, 1}},
                        Case{"##ff#00ff", Color{1, 0, 1, 1}}, Case{"#FFFFFF80", kWhite},
                        Case{"000000", kBlack}, Case{"#fff", std::nullopt}, Case{"#12345", std::nullopt},
                        Case{"#12x456", std::nullopt}, Case{"", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    log.Clear();
    EXPECT_EQ(ButtonManager::HexToColor(c.text), c.expected);
    // A refusal logs exactly one error, and a successful parse logs none.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), c.expected ? 0u : 1u);
  }
  SceneNode* n = engine.CreateNode("B");
  n->AddComponent<ui::Image>()->color = kBlack;
  auto* b = n->AddComponent<ButtonManager>();
  b->color = kBlack;
  // A refused string must leave both the manager's field and the image as they were, not reset
  // them to a default.
  b->ChangeColor("#fff");
  EXPECT_EQ(b->color, kBlack);
  EXPECT_EQ(n->GetComponent<ui::Image>()->color, kBlack);
}

TEST_F(SettingsPanel, VrModeOffHidesThreeSwitchesButNotTheVrSwitchOrTheTestButton) {
  prefs.SetInt("VRMode", 0);
  Build();
  engine.Step(0.02f);
  EXPECT_FALSE(Visible(switches["Gamepad"].node));
  EXPECT_FALSE(Visible(switches["Automove"].node));
  EXPECT_FALSE(Visible(switches["Showpointer"].node));
  EXPECT_TRUE(Visible(switches["VRMode"].node));
  EXPECT_TRUE(Visible(gamepadChecking));

  // The periodic refresh follows a change made elsewhere.
  prefs.SetInt("VRMode", 1);
  prefs.SetInt("Gamepad", 1);
  // Six steps of 0.02 s make 0.12 s, enough to pass the tenth of a second between refreshes.
  for (int i = 0; i < 6; ++i) engine.Step(0.02f);
  EXPECT_TRUE(Visible(switches["Automove"].node));
  EXPECT_EQ(Background(switches["Gamepad"].yes), kBlue);
}

TEST_F(SettingsPanel, MiniGameLaunchHidesEverySwitchForGoodAndSaysSoEveryTenthOfASecond) {
  prefs.SetInt("VRMode", 1);
  Build();
  Choose("CoinHunt", panel);
  engine.Step(0.1f);
  EXPECT_TRUE(settings->minigame);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Minigame"));
  for (const char* key : {"VRMode", "Automove", "Showpointer", "Gamepad"})
    EXPECT_FALSE(Visible(switches[key].node)) << key;
  EXPECT_FALSE(Visible(gamepadChecking));

  log.Clear();
  // Five steps of 0.1 s each give one refresh line and one update line, hence the ten lines
  // expected, in alternating order.
  for (int i = 0; i < 5; ++i) engine.Step(0.1f);
  std::vector<std::string> lines;
  for (const auto& l : log.Texts(LogLevel::Info))
    if (l.starts_with("GameSettings Ui")) lines.push_back(l);
  ASSERT_EQ(lines.size(), 10u);
  for (size_t i = 0; i < lines.size(); i += 2) {
    EXPECT_EQ(lines[i], "GameSettings Ui not refresh because of minigame");
    EXPECT_EQ(lines[i + 1], "GameSettings Ui not update because of minigame");
  }
  // Enabling the panel again must not bring the switches back once the launch was recognised as a
  // mini-game.
  settings->OnEnable();
  EXPECT_FALSE(Visible(switches["Gamepad"].node));
}

TEST_F(SettingsPanel, OnlyAMiniGameOnTheLaunchScreenHidesTheSwitches) {
  // The main view's panel of a player who opened a mini-game's card (which
  // chooses it) and went back keeps its switches; so does the launch screen's
  // panel for an app that is no mini-game.
  struct Case {
    const char* what;
    const char* item;
    bool onLaunchScreen;
  };
  // Hiding needs both conditions, and each case breaks one: the first has a listed item but
  // another panel on the launch screen, the second has the right panel but "coinhunt" does not
  // equal "CoinHunt".
  for (const Case& c : {Case{"main view, mini-game chosen", "CoinHunt", false},
                        Case{"launch screen, the comparison is exact", "coinhunt", true}}) {
    SCOPED_TRACE(c.what);
    prefs.SetInt("VRMode", 1);
    Build();
    Choose(c.item, c.onLaunchScreen ? panel : nullptr);
    log.Clear();
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_FALSE(settings->minigame);
    for (const char* key : {"VRMode", "Automove", "Showpointer", "Gamepad"})
      EXPECT_TRUE(Visible(switches[key].node)) << key;
    EXPECT_TRUE(Visible(gamepadChecking));
    EXPECT_FALSE(log.Contains("because of minigame"));
    // Choose reuses these fixed names, so the objects of one case must be gone before the next
    // creates its own.
    engine.Destroy(*engine.Find("StartSceneManager"));
    engine.Destroy(*engine.Find("InterstitialLoader"));
    engine.Destroy(*panel);
    engine.Step(0.02f);
  }
}

}  // namespace
}  // namespace solvane::test
