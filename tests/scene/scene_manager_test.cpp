/*
 * Drives a SceneManager over three small scenes, stepping the engine by hand to see at which step
 * a load or unload takes effect. The fixture builds the scenes, and its tests open Hub first, then
 * bring in another scene at once, at the end of a frame or over several frames, following the
 * returned operation's progress and outcome. Probe components keep static counts of what happened
 * to them, so the fixture resets these before each test. The last test runs with no manager and
 * expects error lines instead.
 */
#include "platform/scene/scene_manager.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "scene_assets.h"
#include "scene_probes.h"

namespace solvane::test {

namespace {

// A routine that loads a scene additively, noting the progress it sees each frame.
class Launcher : public Behaviour {
  SOLVANE_COMPONENT(Launcher, Behaviour)
 public:
  std::vector<float> seen;
  bool finished = false;
  // `name` is taken by value because the coroutine keeps its own copy across the waits; a
  // reference could outlive the caller's string.
  Routine LoadAndUnload(std::string name) {
    auto op = SceneManager::Get().LoadSceneAsync(name, LoadSceneMode::Additive);
    while (!op->isDone()) {
      seen.push_back(op->progress());
      co_await NextFrame();
    }
    // The additive load left the old scene active, so this unloads that one and keeps the scene
    // just loaded. The routine's own node must live elsewhere, or it would go down with it.
    auto unload = SceneManager::Get().UnloadSceneAsync(SceneManager::Get().GetActiveScene());
    co_await unload;
    finished = true;
  }
};
SOLVANE_REGISTER(Launcher) {}

class Scenes : public ::testing::Test {
 protected:
  Scenes() {
    Log::SetStderrEnabled(false);
    StartProbe::Reset();
    Survivor::instance.Reset();
    Survivor::selfDestroyed = 0;
    assets.Scene("Hub", R"({"nodes": [{"name": "Menu", "components": [{"type": "StartProbe"}]},
                                      {"name": "Keeper", "components": [{"type": "Survivor"}]}]})");
    assets.Scene("Level", R"({"nodes": [
      {"name": "World", "components": [{"type": "StartProbe", "fields": {"note": "level"}}],
       "children": [{"name": "A", "components": [{"type": "StartProbe"}]},
                    {"name": "B", "components": [{"type": "StartProbe"}]},
                    {"name": "C", "components": [{"type": "StartProbe"}]}]},
      {"name": "Keeper", "components": [{"type": "Survivor"}]}]})");
    assets.Scene("Empty", R"({"nodes": []})");
    // The order sets the build indices the tests use: Hub is 0, Level 1 and Empty 2.
    assets.Build({"Hub", "Level", "Empty"});
    manager = std::make_unique<SceneManager>(engine, assets.root());
  }
  ~Scenes() override { Log::SetStderrEnabled(true); }

  std::vector<std::string> Open() const {
    std::vector<std::string> names;
    for (int i = 0; i < manager->sceneCount(); ++i) names.push_back(manager->GetSceneAt(i)->name());
    return names;
  }

  // Members are destroyed in reverse order, so the manager goes before the engine it was given.
  TempAssets assets;
  Engine engine;
  std::unique_ptr<SceneManager> manager;
};

TEST_F(Scenes, AdditiveLoadReportsProgressOverSeveralFramesThenStartsItsNodes) {
  Scene* hub = manager->LoadSceneNow("Hub");
  ASSERT_NE(hub, nullptr);
  engine.Step(0.02f);
  const int startsBefore = StartProbe::starts;

  auto op = manager->LoadSceneAsync("Level", LoadSceneMode::Additive);
  std::vector<float> progress;
  int frames = 0;
  // The limit of 50 frames turns a load that never ends into a failed assertion below instead of a
  // hang.
  while (!op->isDone() && frames < 50) {
    progress.push_back(op->progress());
    EXPECT_EQ(manager->GetSceneByName("Level"), nullptr) << "nothing shows before the load is done";
    engine.Step(0.02f);
    ++frames;
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  // At least three looks below 0.9 show that the loading is spread over frames. 0.9 is the ceiling
  // until activation, and 1 is reported once the operation is done.
  int below = int(std::count_if(progress.begin(), progress.end(), [](float p) { return p < 0.9f; }));
  EXPECT_GE(below, 3) << ::testing::PrintToString(progress);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  for (float p : progress) EXPECT_LE(p, 0.9f);
  EXPECT_FLOAT_EQ(op->progress(), 1);

  EXPECT_EQ(Open(), (std::vector<std::string>{"Hub", "Level"}));
  EXPECT_EQ(manager->GetActiveScene(), hub) << "an additive load leaves the active scene";
  ASSERT_NE(op->scene(), nullptr);
  EXPECT_EQ(op->scene()->buildIndex(), 1);
  // One probe from Hub's Menu and four from Level: World, A, B and C. Awakes are counted as soon
  // as the load is done, while starts are compared after one more step.
  EXPECT_EQ(StartProbe::awakes, 1 + 4);
  engine.Step(0.02f);
  EXPECT_EQ(StartProbe::starts, startsBefore + 4);
  EXPECT_EQ(Survivor::selfDestroyed, 1) << "the level's second keeper destroyed itself";
}

TEST_F(Scenes, ActivationWaitsWhileItIsNotAllowed) {
  manager->LoadSceneNow("Hub");
  auto op = manager->LoadSceneAsync(1, LoadSceneMode::Additive);
  op->allowSceneActivation = false;
  // Twenty steps must be enough to finish the loading part, since the progress is then expected to
  // rest at 0.9.
  for (int i = 0; i < 20; ++i) engine.Step(0.02f);
  EXPECT_FALSE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  op->allowSceneActivation = true;
  engine.Step(0.02f);
  EXPECT_TRUE(op->isDone());
}

TEST_F(Scenes, UnloadingTheActiveSceneLeavesTheOtherActive) {
  Scene* hub = manager->LoadSceneNow("Hub");
  auto op = manager->LoadSceneAsync("Level", LoadSceneMode::Additive);
  while (!op->isDone()) engine.Step(0.02f);
  EXPECT_EQ(manager->GetActiveScene(), hub);
  const int destroysBefore = StartProbe::destroys;

  auto unload = manager->UnloadSceneAsync(hub->buildIndex());
  EXPECT_FALSE(unload->isDone());
  engine.Step(0.02f);
  EXPECT_TRUE(unload->isDone());
  EXPECT_EQ(Open(), (std::vector<std::string>{"Level"}));
  ASSERT_NE(manager->GetActiveScene(), nullptr);
  EXPECT_EQ(manager->GetActiveScene()->name(), "Level");
  // Only Hub's single probe may go; Level's four must stay untouched.
  EXPECT_EQ(StartProbe::destroys, destroysBefore + 1);

  LogCapture log;
  auto again = manager->UnloadSceneAsync("Hub");
  EXPECT_TRUE(again->isDone() && again->failed());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no open scene is named 'Hub'"));
}

TEST_F(Scenes, ASurvivorOutlivesSingleLoadsAndLaterCopiesDestroyThemselves) {
  manager->LoadSceneNow("Hub");
  ASSERT_TRUE(Survivor::instance);
  // The bare pointer is used after both Hub and Level have been replaced, which works because the
  // keeper sits in the persistent scene.
  SceneNode* keeper = &Survivor::instance->node();
  EXPECT_EQ(keeper->scene(), &engine.persistentScene());

  EXPECT_TRUE(manager->LoadScene("Level"));
  EXPECT_NE(manager->GetSceneByName("Hub"), nullptr) << "a load by name waits for the end of the frame";
  engine.Step(0.02f);
  EXPECT_EQ(Open(), (std::vector<std::string>{"Level"}));
  EXPECT_EQ(manager->GetActiveScene()->name(), "Level");
  EXPECT_EQ(Survivor::instance.Get(), keeper->GetComponent<Survivor>()) << "the first keeper lives on";
  EXPECT_EQ(Survivor::selfDestroyed, 1);
  // The copy has already counted its own destruction, but its node is looked for only after this
  // further step.
  engine.Step(0.02f);
  EXPECT_EQ(manager->GetSceneByName("Level")->FindByPath("Keeper"), nullptr) << "the copy is gone";

  EXPECT_TRUE(manager->LoadScene(0));
  engine.Step(0.02f);
  EXPECT_EQ(Open(), (std::vector<std::string>{"Hub"}));
  EXPECT_EQ(Survivor::selfDestroyed, 2);
  EXPECT_TRUE(Survivor::instance);
}

TEST_F(Scenes, ARoutineAwaitsTheLoadThenTheUnloadOfTheActiveScene) {
  manager->LoadSceneNow("Hub");
  // Placed in the persistent scene so that unloading Hub does not destroy the routine halfway.
  SceneNode* host = engine.CreateNode("Host", &engine.persistentScene());
  auto* launcher = host->AddComponent<Launcher>();
  launcher->StartRoutine(launcher->LoadAndUnload("Level"));
  for (int i = 0; i < 30 && !launcher->finished; ++i) engine.Step(0.02f);
  EXPECT_TRUE(launcher->finished);
  ASSERT_FALSE(launcher->seen.empty());
  EXPECT_FLOAT_EQ(launcher->seen.front(), 0) << "the first look is in the frame the load starts";
  EXPECT_EQ(Open(), (std::vector<std::string>{"Level"}));
}

TEST_F(Scenes, UnknownScenesAreOneErrorLineAndNothingChanges) {
  manager->LoadSceneNow("Hub");
  struct Case {
    std::function<bool()> request;
    const char* expected;
  };
  // Each request returns true if it was accepted, so the asynchronous ones negate failed(). Index
  // 3 is just past the valid 0 to 2, while index 2 is in the build but not open, so unloading it
  // fails for another reason.
  std::vector<Case> cases = {
      {[&] { return manager->LoadScene("Nowhere"); }, "LoadScene: scene 'Nowhere' is not in the build list"},
      {[&] { return manager->LoadScene(3); },
       "LoadScene: build index 3 is out of range (the build holds 3 scenes)"},
      {[&] { return !manager->LoadSceneAsync("/etc/passwd")->failed(); }, "scene '/etc/passwd' is not in"},
      {[&] { return !manager->LoadSceneAsync(-1, LoadSceneMode::Additive)->failed(); }, "build index -1"},
      {[&] { return !manager->UnloadSceneAsync(2)->failed(); }, "no open scene has build index 2"},
  };
  for (auto& c : cases) {
    // A new capture for each case keeps the count of errors to that request. The step afterwards
    // shows that a refused request left nothing waiting to run.
    LogCapture log;
    EXPECT_FALSE(c.request()) << c.expected;
    engine.Step(0.02f);
    auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << c.expected;
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_EQ(Open(), (std::vector<std::string>{"Hub"}));
  }
}

TEST_F(Scenes, ActiveSceneAndLookups) {
  Scene* hub = manager->LoadSceneNow("Hub");
  Scene* empty = manager->LoadSceneNow("Empty", LoadSceneMode::Additive);
  EXPECT_EQ(manager->sceneCount(), 2);
  EXPECT_EQ(manager->sceneCountInBuildSettings(), 3);
  EXPECT_EQ(manager->GetSceneByBuildIndex(2), empty);
  EXPECT_EQ(manager->GetActiveScene(), hub);
  EXPECT_TRUE(manager->SetActiveScene(empty));
  EXPECT_EQ(manager->GetActiveScene(), empty);
  EXPECT_EQ(&SceneManager::Get(), manager.get());
  EXPECT_EQ(manager->GetSceneAt(5), nullptr);
}

TEST(SceneManagerStandIn, WithoutAManagerRequestsAreErrorLines) {
  Log::SetStderrEnabled(false);
  {
    Engine engine;
    LogCapture log;
    EXPECT_FALSE(SceneManager::Get().LoadScene("Start"));
    auto op = SceneManager::Get().LoadSceneAsync("Start");
    EXPECT_TRUE(op->isDone() && op->failed());
    EXPECT_EQ(SceneManager::Get().GetActiveScene(), nullptr);
    // Two lines for the two load requests; asking for the active scene gives null and logs no
    // error.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  }
  Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace solvane::test
