#include "hub/card_art.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/text.h"
#include "prefs/temp_dir.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// A hub with a catalogue of two apps, their cards, the backdrop and the
// loading screen, over an assets folder that holds only the pictures a case
// says the build rendered.
class CardArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    savedRoot_ = AssetsRoot();
    SetAssetsRoot(root_.path().string());
  }
  void TearDown() override {
    SetAssetsRoot(savedRoot_);
    Log::SetStderrEnabled(true);
  }

  void Render(const std::vector<std::string>& rendered) {
    const fs::path folder = root_.path() / "thumbnails";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string& picture : rendered) std::ofstream(folder / picture) << "png";
  }

  ui::Image* AddImage(SceneNode& parent, const std::string& name, const std::string& sprite) {
    SceneNode* n = engine->Attach(SceneNode::CreateDetached(name), parent);
    auto* image = n->AddComponent<ui::Image>();
    image->sprite = sprite;
    return image;
  }

  void Build() {
    engine.reset();
    engine = std::make_unique<Engine>();
    pictures.clear();
    SceneNode* managerNode = engine->CreateNode("StartSceneManager");
    manager = managerNode->AddComponent<StartSceneManager>();
    // Names that no build folder renders, so only this test's folder decides.
    manager->appList = {
        {"CardArtLake", "CardArtLake", "Test Lake", {AssetKind::Sprite, "thumbnails/CardArtLake.png"}},
        {"CardArtKeep", "CardArtKeep", "Test Keep", {AssetKind::Sprite, "thumbnails/CardArtKeep.png"}}};
    manager->currentItem = "CardArtKeep";
    SceneNode* cards = engine->CreateNode("Shop");
    for (const AppObject& app : manager->appList) {
      SceneNode* card = engine->Attach(SceneNode::CreateDetached(app.AppName), *cards);
      pictures.push_back(AddImage(*card, "Picture", app.AppIcon.path));
    }
    SceneNode* canvas = engine->CreateNode("Canvas");
    backdrop = AddImage(*canvas, "Backdrop", "thumbnails/CardArtBackdrop.png");
    // Its fields set before it wakes, as a scene load sets them.
    SceneNode* artNode = engine->CreateNode("CardArt");
    artNode->SetActive(false);
    auto* art = artNode->AddComponent<CardArt>();
    art->StartSceneManager = manager;
    art->cards = cards;
    art->backdrop = backdrop;
    artNode->SetActive(true);
    // The loading screen, shown later.
    loader = engine->CreateNode("Loader");
    loader->SetActive(false);
    auto* loading = loader->AddComponent<LoadingPicture>();
    loadingPicture = AddImage(*loader, "Picture", "");
    SceneNode* title = engine->Attach(SceneNode::CreateDetached("Title"), *loader);
    loadingTitle = title->AddComponent<ui::Text>();
    loading->picture = loadingPicture;
    loading->title = loadingTitle;
    engine->Step(0.02f);
  }

  std::unique_ptr<Engine> engine;
  StartSceneManager* manager = nullptr;
  std::vector<ui::Image*> pictures;
  ui::Image* backdrop = nullptr;
  SceneNode* loader = nullptr;
  ui::Image* loadingPicture = nullptr;
  ui::Text* loadingTitle = nullptr;

 private:
  std::string savedRoot_;
  testing::TempDir root_;
};

// Whatever the build rendered, the cards, the catalogue and so the loading
// screen agree: a picture where there is one, the glyph where there is none,
// and one line when any is missing.
TEST_F(CardArtTest, MissingPicturesFallBackToTheirGlyphsWithOneLine) {
  struct Case {
    std::vector<std::string> rendered;
    std::string lake, keep;  // what each card then shows
    bool backdropShown;
    size_t lines;
  };
  const Case cases[] = {
      {{"CardArtLake.png", "CardArtKeep.png", "CardArtBackdrop.png"},
       "thumbnails/CardArtLake.png",
       "thumbnails/CardArtKeep.png",
       true,
       0},
      {{"CardArtLake.png"}, "thumbnails/CardArtLake.png", "icons/CardArtKeep.png", false, 1},
      {{}, "icons/CardArtLake.png", "icons/CardArtKeep.png", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rendered));
    Render(c.rendered);
    LogCapture log;
    Build();
    EXPECT_EQ(pictures[0]->sprite, c.lake);
    EXPECT_EQ(pictures[1]->sprite, c.keep);
    EXPECT_EQ(manager->appList[0].AppIcon.path, c.lake);
    EXPECT_EQ(manager->appList[1].AppIcon.path, c.keep);
    EXPECT_EQ(backdrop->node().activeSelf(), c.backdropShown);
    EXPECT_EQ(log.Count("not rendered by the build"), c.lines);
    // The loading screen shows the chosen app's picture (or glyph) and name.
    loader->SetActive(true);
    EXPECT_EQ(loadingPicture->sprite, c.keep);
    EXPECT_EQ(loadingTitle->text, "Test Keep");
  }
}

}  // namespace
}  // namespace solvane

namespace solvane {
namespace {

uint32_t BigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Every app of the shipped catalogue has a picture that the build rendered,
// of the card's size; and so has the hub's backdrop.
TEST(CardArtShipped, EveryCatalogueAppHasARenderedPicture) {
  std::ifstream in(std::string(SOLVANE_SOURCE_DIR) + "/assets/scenes/Start.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> expected;
  for (const auto& node : scene.at("nodes"))
    if (node.value("name", "") == "StartSceneManager")
      for (const auto& app : node.at("components").at(0).at("fields").at("appList"))
        expected.push_back({app.at("AppIcon").get<std::string>(), {256, 176}});
  ASSERT_EQ(expected.size(), 12u);
  expected.push_back({"thumbnails/HubBackdrop.png", {512, 512}});
  const bool mayLack = std::getenv("SOLVANE_ALLOW_NO_DISPLAY") != nullptr;
  for (const auto& [picture, size] : expected) {
    SCOPED_TRACE(picture);
    EXPECT_EQ(picture.rfind("thumbnails/", 0), 0u) << "the catalogue names a glyph, not a picture";
    const std::string path = AssetRef(AssetKind::Sprite, picture).FullPath();
    std::ifstream file(path, std::ios::binary);
    if (!file && mayLack) GTEST_SKIP() << "no pictures rendered (SOLVANE_ALLOW_NO_DISPLAY=1)";
    unsigned char header[24] = {};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(header), sizeof header)) << "no picture at " << path;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
    EXPECT_EQ(BigEndian(header + 16), size.first);
    EXPECT_EQ(BigEndian(header + 20), size.second);
  }
}

}  // namespace
}  // namespace solvane
