/*
 * Exercises the app list entries, the component that copies the manager's balances into labels,
 * and the holder of the build variants. The tests create their nodes in the fixture's engine, step
 * it so that the components start, call the handlers directly, and then compare fields, labels,
 * stored preferences and log lines. Stored values that a component reads at its start have to be
 * written before the step that starts it.
 */
#include "hub/app_configuration.h"
#include "hub/app_list_manager_item.h"
#include "hub/update_ui_text.h"
#include "shop_fixture.h"

namespace solvane::test {

namespace {

class AppListTest : public HubFixture {
 protected:
  // The children are created before the component, so they are there when it starts on the next
  // engine step. Until that step the item has not worked out its key.
  AppListManagerItem* Item(const std::string& name) {
    SceneNode* n = engine.CreateNode(name);
    Child(n, "Text")->AddComponent<ui::Text>();
    Child(n, "Lock")->AddComponent<ui::Image>();
    return n->AddComponent<AppListManagerItem>();
  }
  // Reads the image without a null check, so it is meant for items that have a Lock child and have
  // already started.
  static bool LockShown(const AppListManagerItem* item) { return item->lockImage->enabled(); }
  static std::string Label(const AppListManagerItem* item) { return item->text ? item->text->text : std::string(); }
};

}  // namespace

TEST_F(AppListTest, AnItemReadsAndFlipsItsOwnKey) {
  AppListManagerItem* forest = Item("Forest");
  engine.Step(0.02f);
  EXPECT_EQ(forest->appEnabledKey, "ForestAppEnabled");
  EXPECT_FALSE(forest->appEnabled);
  EXPECT_TRUE(LockShown(forest));
  EXPECT_EQ(Label(forest), "Forest");
  EXPECT_FALSE(prefs.HasKey("ForestAppEnabled")) << "reading writes nothing";

  // Created after the start, so the capture holds lines from the clicks on.
  LogCapture log;
  forest->OnClick();
  EXPECT_TRUE(forest->appEnabled);
  EXPECT_EQ(prefs.GetInt("ForestAppEnabled"), 1);
  EXPECT_FALSE(LockShown(forest));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Button clicked"));
  forest->OnClick();
  EXPECT_FALSE(forest->appEnabled);
  EXPECT_EQ(prefs.GetInt("ForestAppEnabled"), 0);
  EXPECT_TRUE(LockShown(forest));
}

TEST_F(AppListTest, ItemsOfOneNameShareTheirKey) {
  // The key is the node name plus "AppEnabled". It is stored before the step because both items
  // take their first value from it.
  prefs.SetInt("LakeAppEnabled", 1);
  AppListManagerItem* first = Item("Lake");
  AppListManagerItem* second = Item("Lake");
  engine.Step(0.02f);
  EXPECT_TRUE(first->appEnabled);
  EXPECT_TRUE(second->appEnabled);
  first->OnClick();
  EXPECT_EQ(prefs.GetInt("LakeAppEnabled"), 0);
  EXPECT_EQ(second->appEnabledKey, first->appEnabledKey);
}

TEST_F(AppListTest, AnItemWithoutItsChildrenStillSwitches) {
  LogCapture log;
  auto* bare = engine.CreateNode("Bare")->AddComponent<AppListManagerItem>();
  engine.Step(0.02f);
  // The node has neither a Text nor a Lock child, and the start gives exactly two warnings. The
  // click below still has to reach the store.
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
  bare->OnClick();
  EXPECT_EQ(prefs.GetInt("BareAppEnabled"), 1);
}

TEST_F(AppListTest, TheBinderShowsAPurchaseInTheNextFrame) {
  Build("MainView");
  auto* binder = Child(menuNode->FindChild("MainView"), "Binder")->AddComponent<UpdateUIText>();
  auto* coinLabel = Child(&binder->node(), "CoinLabel")->AddComponent<ui::RichLabel>();
  auto* diamondLabel = Child(&binder->node(), "DiamondLabel")->AddComponent<ui::Text>();
  auto* rewardLabel = Child(&binder->node(), "RewardLabel")->AddComponent<ui::Text>();
  // The coin field gets a RichLabel here and a Text in the next test, so it has to accept either
  // kind.
  binder->coinText = coinLabel;
  binder->diamondText = diamondLabel;
  binder->rewardText = rewardLabel;
  prefs.SetInt("Coins", 9);
  prefs.SetInt("Diamonds", 2);
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(binder->startSceneManager.Get(), manager);
  EXPECT_EQ(coinLabel->text, "9");
  EXPECT_EQ(diamondLabel->text, "2");
  EXPECT_EQ(rewardLabel->text, "d:h:m:s");

  // Remembered before the fields change, so that the last check can tell the binder's refresh from
  // one of the manager.
  const std::string managerLabel = coins->text;
  manager->Coins = 4;  // as a purchase writes it, without refreshing the manager's labels
  manager->TimeToNextReward = "01:02:03";
  engine.Step(0.02f);
  EXPECT_EQ(coinLabel->text, "4");
  EXPECT_EQ(rewardLabel->text, "01:02:03");
  EXPECT_EQ(coins->text, managerLabel) << "the manager's own label is not refreshed";
}

TEST_F(AppListTest, TheBinderWithoutAManagerLeavesTheLabels) {
  LogCapture log;
  auto* binder = engine.CreateNode("Binder")->AddComponent<UpdateUIText>();
  auto* label = Child(&binder->node(), "CoinLabel")->AddComponent<ui::Text>();
  label->text = "as set";
  binder->coinText = label;
  engine.Step(0.02f);
  // The manager reference is left empty, and an explicit call has to end as harmlessly for the
  // label as the frame did.
  binder->UpdateUI();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "StartSceneManager object is not assigned!"));
  EXPECT_EQ(label->text, "as set");
}

TEST_F(AppListTest, BuildVariantsAreDataOnly) {
  auto* holder = engine.CreateNode("Configurations")->AddComponent<ConfigurationManager>();
  SimpleFieldContext ctx;
  const FieldInfo* field = holder->GetType().FindField("appConfigurations");
  ASSERT_NE(field, nullptr);
  // The list is filled through the field's reader instead of by assignment, so the JSON names and
  // the nested ad units are tested too.
  ASSERT_TRUE(field->read(static_cast<Component*>(holder),
                          Json::parse(R"([{"appName": "Hub", "bundleVersionCode": 7,
      "scenesForBuild": ["Start"], "adUnits": [{"adType": "rewarded", "adID": "unit-1"}],
      "isSingleVRSolvaneApp": true}])"),
                          ctx));
  ASSERT_EQ(holder->appConfigurations.size(), 1u);
  const AppConfiguration& config = holder->appConfigurations[0];
  EXPECT_EQ(config.bundleVersionCode, 7);
  ASSERT_EQ(config.adUnits.size(), 1u);
  EXPECT_EQ(config.adUnits[0].adID, "unit-1");
  engine.Step(0.02f);
  // Both calls are given a variant named "Hub", yet the current configuration must keep its empty
  // name.
  holder->SwitchConfiguration(config);
  holder->UpdateConfigurationDetailsInStartSceneManager();
  EXPECT_EQ(ConfigurationManager::CurrentConfiguration().appName, "") << "no variant is ever put in force";
  EXPECT_STREQ(ConfigurationManager::SelectedConfigKey, "SelectedConfigurationIndex");
  EXPECT_STREQ(ConfigurationManager::GoogleServicesFileName, "google-services.json");
}

}  // namespace solvane::test
