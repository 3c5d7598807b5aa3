#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "scene_assets.h"
#include "scene_probes.h"

namespace solvane::test {

namespace {

// A FIFO where a template file should be is refused at once, saying what it
// is, and the scene that names it still loads: opening it would wait for a writer.
TEST(SceneFileKinds, ATemplateThatIsAFifoIsRefusedNotWaitedOn) {
  TempAssets assets;
  ASSERT_EQ(::mkfifo((assets.root() + "/templates/Gem.json").c_str(), 0600), 0);
  assets.Scene("Probe", R"({"nodes": [{"name": "Spawner", "components": [{"type": "ValueProbe",
                            "fields": {"target": {"template": "Gem"}}}]}]})");
  assets.Build({"Probe"});
  Engine engine;
  SceneManager manager{engine, assets.root()};
  manager.SetBuildList(BuildList::Load(assets.root()));
  LogCapture log;
  Log::SetStderrEnabled(false);
  Scene* scene = manager.LoadSceneNow("Probe");
  Log::SetStderrEnabled(true);
  ASSERT_NE(scene, nullptr);
  EXPECT_NE(scene->FindByPath("Spawner"), nullptr);
  const auto errors = log.Texts(LogLevel::Error);
  // The file's line, then the reference that finds no template, as for a damaged template file.
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("templates/Gem.json: not a regular file but a FIFO"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("no template named 'Gem'"), std::string::npos) << errors[1];
}

}  // namespace

}  // namespace solvane::test
