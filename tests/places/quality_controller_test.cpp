// The quality selector: which level each button stands for, what is stored
// and applied at start and on a click, the colours of the chosen button, and
// the rows a mini-game keeps.

#include "vr/quality_controller.h"

#include <gtest/gtest.h>

#include "hub/interstitial_loader.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace solvane::test {
namespace {

// The two palettes differ in both red and blue, and the two text colours in red. Chosen() can
// therefore tell the states apart from those channels alone.
const Color kSelected{0.1f, 0.4f, 0.8f, 1}, kDeselected{0.9f, 0.9f, 0.9f, 1};
const Color kSelectedText{1, 1, 1, 1}, kDeselectedText{0.1f, 0.1f, 0.1f, 1};

class QualitySelector : public ::testing::Test {
 protected:
  // The quality level is reached through static calls, so it outlives a test's engine. It is reset
  // here and again in the destructor, so no test starts from a level another one set.
  QualitySelector() {
    Log::SetStderrEnabled(false);
    QualitySettings::Reset();
  }
  ~QualitySelector() override {
    engine->Shutdown();
    QualitySettings::Reset();
    Log::SetStderrEnabled(true);
  }

  SceneNode* Child(SceneNode* parent, const std::string& name) {
    return engine->Attach(SceneNode::CreateDetached(name), *parent);
  }
  ui::Button* AddButton(SceneNode* row, const std::string& name) {
    SceneNode* n = Child(row, name);
    // Both palette colours have alpha 1, so a half-transparent image shows whether recolouring
    // keeps the image's own alpha. Chosen() checks for this 0.5.
    n->AddComponent<ui::Image>()->color = Color{0, 0, 0, 0.5f};
    Child(n, "Text")->AddComponent<ui::Text>();
    return n->AddComponent<ui::Button>();
  }
  // Title and three rows; the second row's middle button is no quality button.
  // `onLaunchScreen`: the selector lies in the panel of the screen before a launch.
  void Build(const std::string& currentItem = "AutumnDemo1", bool onLaunchScreen = true) {
    SceneNode* managerNode = engine->CreateNode("StartSceneManager");
    auto* manager = managerNode->AddComponent<StartSceneManager>();
    // Only CoinHunt is listed as a mini-game. The default item AutumnDemo1 is not in the list, so
    // a plain Build() gives the ordinary selector with all its rows.
    manager->MiniAppsList = {{"CoinHunt"}};
    manager->currentItem = currentItem;
    SceneNode* launchPanel = engine->CreateNode("GameSettings");
    auto* screen = engine->CreateNode("InterstitialLoader")->AddComponent<InterstitialLoader>();
    screen->GameSettings = Ref<SceneNode>(launchPanel);
    manager->InterstitialLoader = Ref<InterstitialLoader>(screen);
    // Where the selector hangs in the tree is the only difference between the two variants. Under
    // the launch panel a chosen mini-game changes it; as a root of its own it does not.
    SceneNode* root = onLaunchScreen ? Child(launchPanel, "Quality") : engine->CreateNode("Quality");
    selector = root->AddComponent<QualityController>();
    selector->selectedButtonColor = kSelected;
    selector->deselectedButtonColor = kDeselected;
    selector->selectedTextColor = kSelectedText;
    selector->deselectedTextColor = kDeselectedText;
    SceneNode* title = Child(root, "Title");
    SceneNode* rows[3] = {Child(root, "QualityRow1"), Child(root, "QualityRow2"), Child(root, "QualityRow3")};
    // The references are wired by hand, as no scene file is loaded. They must be in place before
    // Start() runs the first frame.
    selector->Title = Ref<SceneNode>(title);
    selector->QualityRow1 = Ref<SceneNode>(rows[0]);
    selector->QualityRow2 = Ref<SceneNode>(rows[1]);
    selector->QualityRow3 = Ref<SceneNode>(rows[2]);
    // The order here is the order of rows and of buttons within a row, and a button's level is its
    // index plus one. Help holds index 3 and so uses up position 4, which makes UltraSettings
    // level 5 and VeryLowSettings level 6.
    buttons = {AddButton(rows[0], "LowSettings"),   AddButton(rows[0], "MediumSettings"),
               AddButton(rows[1], "HighSettings"),  AddButton(rows[1], "Help"),
               AddButton(rows[1], "UltraSettings"), AddButton(rows[2], "VeryLowSettings")};
  }
  // One frame is enough for the components to do their start work. Whatever they should find, such
  // as a stored level, must be set before this call.
  void Start() { engine->Step(0.02f); }
  // A fresh engine with an empty store.
  void Restart() {
    // The assignment below builds the new engine before it destroys the old one, so the old one is
    // shut down first. Pointers in `selector` and `buttons` belong to the old engine and must not
    // be used until Build() runs again.
    engine->Shutdown();
    engine = std::make_unique<Engine>();
  }
  Prefs& prefs() { return *engine->prefs(); }
  // The positions (from 1) of the buttons shown as chosen; checks every colour.
  std::vector<int> Chosen() const {
    std::vector<int> chosen;
    for (size_t i = 0; i < buttons.size(); ++i) {
      // Help is skipped but still counted by the index, so the positions returned match the
      // levels. With UltraSettings chosen the result is 5, not 4.
      if (!IsQualityButtonName(buttons[i]->node().name())) continue;
      const Color image = buttons[i]->GetComponent<ui::Image>()->color;
      const Color text = buttons[i]->node().FindChild("Text")->GetComponent<ui::Text>()->color;
      EXPECT_FLOAT_EQ(image.a, 0.5f) << "the image keeps its alpha";
      EXPECT_FLOAT_EQ(text.a, 1);
      const bool on = image.r == kSelected.r && image.b == kSelected.b;
      // The text must agree with the image. A button with a chosen image and an unchosen text
      // fails here instead of being counted quietly.
      EXPECT_EQ(text.r, on ? kSelectedText.r : kDeselectedText.r) << buttons[i]->node().name();
      if (on) {
        chosen.push_back(int(i) + 1);
      } else {
        EXPECT_FLOAT_EQ(image.r, kDeselected.r);
      }
    }
    return chosen;
  }

  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  QualityController* selector = nullptr;
  std::vector<ui::Button*> buttons;
  LogCapture log;
};

// Level 0 is valid but has no button, since positions count from 1, so nothing is shown as chosen.
// The case without a stored level expects button 2, which holds only while the engine's default
// level is 2.
TEST_F(QualitySelector, AtStartTheStoredLevelIsAppliedOrTheEnginesLevelStored) {
  struct Case {
    int stored;  // -1: none
    int level;
    std::vector<int> chosen;
  };
  for (const Case& c :
       {Case{-1, QualitySettings::defaultLevel(), {2}}, Case{0, 0, {}}, Case{2, 2, {2}}, Case{5, 5, {5}}}) {
    SCOPED_TRACE(c.stored);
    Restart();
    QualitySettings::Reset();
    // With -1 the key stays absent. The same -1 is the fallback when the key is read back below,
    // so a level that was never stored cannot pass as one.
    if (c.stored != -1) prefs().SetInt("QualityLevel", c.stored);
    Build();
    Start();
    EXPECT_EQ(selector->currentQualityLevel, c.level);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    EXPECT_EQ(prefs().GetInt("QualityLevel", -1), c.level);
    EXPECT_EQ(Chosen(), c.chosen);
  }
}

TEST_F(QualitySelector, AClickChoosesTheLevelOfTheButtonsPositionStoresAndShowsIt) {
  Build();
  Start();
  struct Case {
    int button;  // index in `buttons`
    int level;
  };
  // Index 4 gives level 5 because Help counts as a position. Each case picks a level other than
  // the current one, and the last leaves level 3, on which the checks after the loop rely.
  for (const Case& c : {Case{0, 1}, Case{4, 5}, Case{1, 2}, Case{2, 3}}) {
    SCOPED_TRACE(buttons[size_t(c.button)]->node().name());
    buttons[size_t(c.button)]->Press();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    EXPECT_EQ(prefs().GetInt("QualityLevel", -1), c.level);
    // Comparing the whole list also proves that the button chosen before went back to the unchosen
    // colours.
    EXPECT_EQ(Chosen(), std::vector<int>{c.level});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Quality level changed to: " + std::to_string(c.level)));
  }
  // Help sits at position 4, so a level of 4 here would mean that its position had been taken as a
  // choice.
  buttons[3]->Press();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3)
      << "a button without \"Settings\" in its name chooses nothing";
  EXPECT_EQ(buttons[3]->onClick.listenerCount(), 0);
  // The last button stands for level 6, which the engine does not have: reported and ignored.
  buttons[5]->Press();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
}

TEST_F(QualitySelector, AMiniGameKeepsOnlyTheThirdRowWhoseButtonsCountFromOne) {
  Build("CoinHunt");
  Start();
  EXPECT_TRUE(selector->minigame);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Minigame Quality Settings"));
  for (const char* hidden : {"Title", "QualityRow1", "QualityRow2"})
    EXPECT_FALSE(engine->Find("Quality")->FindChild(hidden)->activeSelf()) << hidden;
  EXPECT_TRUE(engine->Find("Quality")->FindChild("QualityRow3")->activeSelf());
  // Indexes 0 to 4 are the buttons of the two hidden rows. They must get no listener, so that only
  // the third row can change the level.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(buttons[i]->onClick.listenerCount(), 0) << buttons[i]->node().name();
  ASSERT_EQ(selector->qualityButtons.size(), 1u);
  // The same button stands for level 6 in the full selector. With the other rows gone it is the
  // first one counted, so it gives level 1, which also differs from the default.
  buttons[5]->Press();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

// The item is the same CoinHunt as in the test above, so the place outside the launch panel alone
// keeps the mini-game mode off. UltraSettings then keeps its usual level 5.
TEST_F(QualitySelector, TheMainViewsSelectorKeepsItsRowsWhenAMiniGameIsChosen) {
  Build("CoinHunt", false);
  Start();
  EXPECT_FALSE(selector->minigame);
  for (const char* row : {"Title", "QualityRow1", "QualityRow2"})
    EXPECT_TRUE(engine->Find("Quality")->FindChild(row)->activeSelf()) << row;
  buttons[4]->Press();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
}

TEST_F(QualitySelector, AStartedSceneAppliesTheStoredLevelBeforeAnySelectorIsShown) {
  struct Case {
    int stored;  // -1: none
    int level;
  };
  // A stored 0 must be applied as a level and not be mistaken for a missing value.
  for (const Case& c : {Case{-1, QualitySettings::defaultLevel()}, Case{1, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.stored);
    Restart();
    QualitySettings::Reset();
    if (c.stored != -1) prefs().SetInt("QualityLevel", c.stored);
    engine->CreateNode("QualityLevel")->AddComponent<StoredQualityLevel>();
    Start();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    // For the case without a stored level the fallback -1 comes back, which shows that the default
    // was applied without being written to the store.
    EXPECT_EQ(prefs().GetInt("QualityLevel", -1), c.stored) << "it only reads";
  }
}

}  // namespace
}  // namespace solvane::test
