// The shop of the real start scene: one entry per catalogue app, the prices,
// and a grid that stays clear of the rest of the main view on a landscape and
// on a portrait screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/shop_item.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/rect_transform.h"

namespace solvane::test {

namespace {

// Loads the real Start scene from the project's assets and gathers the ShopItem components found
// on the direct children of the shop node; a child without one is skipped. Member order matters:
// assets and engine come before scenes, which is built from both, and saved copies the screen
// state before a test can change it.
class StartSceneShop : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    scenes.SetBuildList(BuildList::Load(assets));
    start = scenes.LoadSceneNow("Start");
    ASSERT_NE(start, nullptr);
    shop = start->FindByPath("Canvas/Menu/MainView/Shop");
    // A fatal failure here ends SetUp and makes gtest skip the test body, so the tests can use
    // start and shop without checking them again. TearDown still runs.
    ASSERT_NE(shop, nullptr);
    for (auto& c : shop->children())
      if (auto* item = c->GetComponent<ShopItem>()) entries.push_back(item);
  }
  void TearDown() override {
    // The screen state is global and the layout test overwrites its size, so it is put back for
    // the tests that follow.
    Screen::State() = saved;
    Log::SetStderrEnabled(true);
  }

  // A missing node is a non-fatal failure that yields an empty rectangle, so the test goes on and
  // reports the remaining problems too.
  ui::Rect At(const std::string& path) const {
    SceneNode* n = start->FindByPath(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? ui::ScreenRectOf(*n) : ui::Rect{};
  }
  // The entry with its title and price labels.
  ui::Rect Footprint(const ShopItem& item) const {
    // Starts from the entry's own rectangle and grows it to take in its three labels, giving one
    // bounding box in screen coordinates.
    const std::string path = item.node().path();
    ui::Rect r = At(path);
    for (const char* part : {"/Title", "/Price/Coins", "/Price/Diamonds"}) {
      ui::Rect p = At(path + part);
      r.min = glm::min(r.min, p.min);
      r.max = glm::max(r.max, p.max);
    }
    return r;
  }
  static bool Overlap(const ui::Rect& a, const ui::Rect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap: with x
    // ranges 0 to 10 and 10 to 20, 10 < 10 is false.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }

  const std::string assets = std::string(SOLVANE_SOURCE_DIR) + "/assets";
  ScreenState saved = Screen::State();
  Engine engine;
  SceneManager scenes{engine, assets};
  Scene* start = nullptr;
  SceneNode* shop = nullptr;
  std::vector<ShopItem*> entries;
};

}  // namespace

TEST_F(StartSceneShop, EveryCatalogueAppHasAnEntryAndOnlyTheFreeOnesAreFree) {
  auto* manager = start->FindByPath("StartSceneManager")->GetComponent<StartSceneManager>();
  ASSERT_EQ(entries.size(), manager->appList.size());
  for (const ShopItem* item : entries) {
    SCOPED_TRACE(item->itemName);
    EXPECT_EQ(item->node().name(), item->itemName);
    EXPECT_TRUE(manager->CheckAppDetails(item->itemName, "AppIcon").has_value());
    EXPECT_NE(item->node().FindChild("Lock"), nullptr);
    const bool free = item->itemName == "AutumnDemo1" || item->itemName == "AutumnDemo2" ||
                      item->itemName == "MedievalEnv4";
    EXPECT_EQ(item->unlocked, free);
    if (free) {
      EXPECT_EQ(item->coinsCost + item->diamondsCost, 0);
      continue;
    }
    // A new player has 4 coins and none of the diamonds; a top-up pays 1 to 5
    // coins and a diamond half the time.
    EXPECT_GT(item->coinsCost, 4) << "needs a top-up";
    // The bound is 4 + 2 * 5 = 14, so with the check above a paid entry costs 5 to 14 coins.
    EXPECT_LE(item->coinsCost, 4 + 2 * 5) << "two top-ups can pay it";
    EXPECT_LE(item->diamondsCost, 1);
  }
}

TEST_F(StartSceneShop, TheGridFitsLandscapeAndPortraitClearOfTheRestOfTheView) {
  ASSERT_FALSE(entries.empty());
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    // The size must be set before Layout, and Layout is called by hand because no frame runs in
    // this test.
    Screen::State().width = w;
    Screen::State().height = h;
    auto* grid = shop->GetComponent<ui::GridLayout>();
    ASSERT_NE(grid, nullptr);
    grid->Layout();
    // Rectangles are in screen pixels while the minimum icon width is in canvas units: at a scale
    // of 0.5, 80 units ask for 40 pixels.
    const float scale = ui::CanvasScaleOf(*shop);
    const ui::Rect title = At("Canvas/Menu/MainView/ShopTitle");
    const ui::Rect topBar = At("Canvas/Menu/MainView/TopBar");
    const ui::Rect dailyRewards = At("Canvas/Menu/MainView/DailyRewardsLandscape");
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(entries[i]->itemName);
      const ui::Rect r = Footprint(*entries[i]);
      EXPECT_GE(r.min.x, 0);
      EXPECT_LE(r.max.x, float(w));
      // Screen y grows upwards, so the top of the entry has to stay under the lower edge of the
      // title.
      EXPECT_LT(r.max.y, title.min.y);
      EXPECT_FALSE(Overlap(r, topBar));
      // Against the daily rewards only the title and price are tested; the icon's rectangle is not
      // part of this check.
      for (const char* part : {"/Title", "/Price"})
        EXPECT_FALSE(Overlap(At(entries[i]->node().path() + part), dailyRewards)) << part;
      EXPECT_GE(At(entries[i]->node().path()).width(), 80 * scale) << "icon big enough to tap";
      for (size_t j = i + 1; j < entries.size(); ++j)
        EXPECT_FALSE(Overlap(r, Footprint(*entries[j]))) << entries[j]->itemName;
    }
  }
}

}  // namespace solvane::test
