// Links to a component by the interface it implements: a scene sets them as
// node references, and a node with no such component is a load error.

#include "platform/scene/link.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"
#include "scene_assets.h"

namespace solvane::test {

// A plain interface that does not derive from Behaviour. Its link name is the word the load error
// is expected to end with.
struct Chime {
  static constexpr const char* kLinkName = "Chime";
  virtual ~Chime() = default;
  virtual void Ring() = 0;
};

class Bell : public Behaviour, public Chime {
  SOLVANE_COMPONENT(Bell, Behaviour)
  int rings = 0;
  void Ring() override { ++rings; }
};

class Rope : public Behaviour {
  SOLVANE_COMPONENT(Rope, Behaviour)
  Link<Chime> chime;
};

SOLVANE_REGISTER(Bell) {}
// The name given here is the key under "fields" in the scene's JSON.
SOLVANE_REGISTER(Rope) { t.Field("chime", &Rope::chime); }

namespace {

struct LinkCase {
  const char* label;
  const char* reference;  // the rope's "chime" field
  const char* error;      // in the one error line; null: the link holds the bell
};
inline void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

// The manager is built from the engine and the assets' root, so it is declared last and destroyed
// first.
class LinkFields : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override { Log::SetStderrEnabled(false); }
  void TearDown() override { Log::SetStderrEnabled(true); }
  TempAssets assets;
  Engine engine;
  SceneManager manager{engine, assets.root()};
};

TEST_P(LinkFields, ResolveAtLoadOrGiveOneErrorLine) {
  const LinkCase& c = GetParam();
  // The reference is spliced in as raw JSON. The Bell node carries a Rope ahead of its Bell, so
  // resolving must pass over a component that is no Chime.
  assets.Scene("Tower", std::string(R"({"nodes": [
    {"name": "Belfry", "children": [{"name": "Bell", "components": [{"type": "Rope"}, {"type": "Bell"}]}]},
    {"name": "Wall"},
    {"name": "Ringer", "components": [{"type": "Rope", "fields": {"chime": )") +
                                  c.reference + "}}]}]}");
  assets.Build({"Tower"});
  manager.SetBuildList(BuildList::Load(assets.root()));
  // Capture starts after the build, so just the errors of the load are counted.
  LogCapture log;
  Scene* scene = manager.LoadSceneNow("Tower");
  // A bad link does not stop the load: the scene and the rope exist, and only the link stays
  // empty.
  ASSERT_NE(scene, nullptr);
  Rope* rope = scene->FindByPath("Ringer")->GetComponent<Rope>();
  const auto errors = log.Texts(LogLevel::Error);
  if (!c.error) {
    // The message is evaluated only on failure, when the list has a first element.
    EXPECT_TRUE(errors.empty()) << c.label << ": " << errors.front();
    ASSERT_TRUE(rope->chime) << c.label;
    // Ringing through the link and counting on the Bell shows that both are the same object.
    rope->chime->Ring();
    EXPECT_EQ(scene->FindByPath("Belfry/Bell")->GetComponent<Bell>()->rings, 1) << c.label;
  } else {
    ASSERT_EQ(errors.size(), 1u) << c.label << ": " << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("scenes/Tower.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.label << ": " << errors[0];
    EXPECT_FALSE(rope->chime) << c.label;
  }
}

// Each error text is searched for as a part of the line. "Belfry/Bel" must not match "Belfry/Bell"
// by its beginning.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkFields,
    ::testing::Values(
        LinkCase{"a node whose component implements the interface", R"({"node": "Belfry/Bell"})", nullptr},
        LinkCase{"a node without one", R"({"node": "Wall"})", "node 'Wall' has no component implementing Chime"},
        LinkCase{"a component named", R"({"node": "Belfry/Bell", "component": "Bell"})",
                 "a node field takes no 'component'"},
        LinkCase{"a misspelt path", R"({"node": "Belfry/Bel"})", "no node at 'Belfry/Bel'"}));

TEST(Links, FollowTheirComponentAndFindByInterface) {
  Engine engine;
  Scene& scene = engine.CreateScene("Tower", 0);
  auto node = SceneNode::CreateDetached("Bell");
  // The Rope is added first so that taking the node's first component would give the wrong answer.
  node->AddComponent<Rope>();
  Bell* bell = node->AddComponent<Bell>();
  SceneNode* placed = engine.Attach(std::move(node), scene);
  EXPECT_EQ(Link<Chime>::On(placed).Get(), bell) << "the first component that is a Chime, not the first one";
  EXPECT_EQ(Link<Chime>::Find().Get(), bell);
  EXPECT_FALSE(Link<Chime>(placed->GetComponent<Rope>())) << "a component that is not a Chime links nothing";
  Link<Chime> link = Link<Chime>::On(placed);
  engine.Destroy(*bell);
  // Destroy is deferred, so the link is tested only after a step has removed the bell.
  engine.Step(1.0f / 60);
  EXPECT_FALSE(link) << "a link tests false once its component is gone";
}

}  // namespace
}  // namespace solvane::test
