/*
 * Loads scene JSON through the scene manager and checks what gets built and what gets logged.
 * Tests usually pass a scene text to LoadOnly, which writes it to a temporary assets directory and
 * loads it at once; they then look nodes up by path and compare fields, references and captured
 * error lines. Faulty entries should cost an error line each while the rest loads, whereas an
 * unreadable or too deeply nested file loads nothing. Probe counters and layer names are static,
 * so they must be reset between cases. The last tests check build lists, asset paths and layer
 * masks without loading a scene.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"
#include "scene_assets.h"
#include "scene_probes.h"

namespace solvane::test {

namespace {

class SceneFiles : public ::testing::Test {
 protected:
  // Turning stderr off keeps expected errors out of the test output; a LogCapture still receives
  // them.
  void SetUp() override {
    Log::SetStderrEnabled(false);
    StartProbe::Reset();
    LayerMask::ResetNames();
  }
  void TearDown() override { Log::SetStderrEnabled(true); }

  // Writes `json` as the only scene of the build and loads it at once.
  Scene* LoadOnly(const std::string& json, const std::string& name = "Probe") {
    // The scene has to be written and listed before the build list is read from disk, since the
    // manager refuses names outside its list. A repeated call with the same name overwrites the
    // file, which is how the table-driven tests below load one case after another.
    assets.Scene(name, json);
    assets.Build({name});
    manager.SetBuildList(BuildList::Load(assets.root()));
    return manager.LoadSceneNow(name);
  }

  // The order of these members matters: the manager takes the engine and the directory's path when
  // it is built, so both must exist first. Destruction runs the other way round, and the directory
  // goes last.
  TempAssets assets;
  Engine engine;
  SceneManager manager{engine, assets.root()};
};

// Holder refers to nodes and a template that stand later in the text, so references can't be
// resolved while Holder itself is being built. The layer name "Coins" comes from the file's own
// layers entry and has to be known before Holder's layer and mask are read. The fields also mix
// notations on purpose of coverage: a colour as hex text or as a list, a vector as a list or as an
// object, an asset as a plain path or with its kind.
const char* kEveryKind = R"({
  "layers": {"8": "Coins"},
  "nodes": [
    {"name": "Holder", "tag": "Player", "layer": "Coins", "active": true,
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "ValueProbe", "fields": {
        "count": 7, "speed": 2.5, "precise": 0.125, "flag": true, "title": "Zażółć",
        "tint": "#FF8000", "glow": [0, 0.5, 1, 0.25],
        "size": [1, 2], "offset": {"x": 1, "y": 2, "z": 3}, "bounds": [1, 2, 3, 4], "mode": 2,
        "steps": [3, 1, 2], "words": ["a", "b"],
        "entries": [{"Name": "Coin", "Count": 3, "Where": {"node": "Later/Child"}}],
        "target": {"node": "Later"},
        "peer": {"node": "Later/Child", "component": "ValueProbe"},
        "anyComponent": {"node": "Later/Child", "component": "CallTarget"},
        "spawn": {"template": "Coin"},
        "icon": "sprites/coin.png",
        "anyAsset": {"path": "audio/chime.wav", "kind": "audio"},
        "hits": ["Default", "UI", "Coins"], "hitsByNumber": 6,
        "enabled": false}}],
     "children": [{"name": "Hidden", "active": false}]},
    {"name": "Later", "children": [
      {"name": "Child", "components": [{"type": "ValueProbe"}, {"type": "CallTarget"}]}]}
  ],
  "templates": [{"name": "Coin", "components": [{"type": "ValueProbe", "fields": {"count": 5}}]}]
})";

TEST_F(SceneFiles, EveryValueKindReachesItsField) {
  LogCapture log;
  Scene* scene = LoadOnly(kEveryKind);
  ASSERT_NE(scene, nullptr);
  // front() would be invalid on an empty list, but gtest evaluates a streamed message only when
  // its check fails, and then there is at least one error.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();

  SceneNode* holder = scene->FindByPath("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "Player");
  EXPECT_EQ(holder->layer(), 8);
  EXPECT_EQ(LayerMask::LayerToName(8), "Coins");
  EXPECT_EQ(holder->transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(holder->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(holder->transform().localScale(), glm::vec3(2));
  SceneNode* hidden = scene->FindByPath("Holder/Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeSelf());

  auto* p = holder->GetComponent<ValueProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_DOUBLE_EQ(p->precise, 0.125);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->title, "Zażółć");
  // Hex 80 is 128, hence 128/255 for green; the text gives no alpha, which then is 1.
  EXPECT_EQ(p->tint, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(p->glow, (Color{0, 0.5f, 1, 0.25f}));
  EXPECT_EQ(p->size, glm::vec2(1, 2));
  EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(p->bounds, glm::vec4(1, 2, 3, 4));
  EXPECT_EQ(p->mode, ProbeMode::Fast);
  EXPECT_EQ(p->steps, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(p->words, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(p->enabled());

  // References point forward, into a root that was built after this one.
  SceneNode* later = scene->FindByPath("Later");
  SceneNode* child = scene->FindByPath("Later/Child");
  ASSERT_EQ(p->entries.size(), 1u);
  EXPECT_EQ(p->entries[0].Name, "Coin");
  EXPECT_EQ(p->entries[0].Count, 3);
  // Path lookups give the expected pointers, so these checks compare identity: a reference to some
  // other node with the same name would fail.
  EXPECT_EQ(p->entries[0].Where.Get(), child);
  EXPECT_EQ(p->target.Get(), later);
  EXPECT_EQ(p->peer.Get(), child->GetComponent<ValueProbe>());
  EXPECT_EQ(p->anyComponent.Get(), child->GetComponent<CallTarget>());
  ASSERT_TRUE(p->spawn);
  EXPECT_EQ(p->spawn->name(), "Coin");
  EXPECT_EQ(p->spawn->scene(), nullptr) << "a template stays out of the scene";
  EXPECT_EQ(p->spawn.Get(), manager.FindTemplate("Coin"));

  EXPECT_EQ(p->icon, (AssetRef{AssetKind::Sprite, "sprites/coin.png"}));
  EXPECT_EQ(p->anyAsset, (AssetRef{AssetKind::Audio, "audio/chime.wav"}));
  // Names turn into bits: Default is layer 0, UI is 5 and Coins is 8, so the mask is 1 + 32 + 256
  // = 289. A plain number is taken as the mask itself, so 6 below means layers 1 and 2.
  EXPECT_EQ(p->hits.value, (1 << 0) | (1 << 5) | (1 << 8));
  EXPECT_EQ(p->hitsByNumber.value, 6);
}

TEST_F(SceneFiles, WrittenValuesReadBackTheSame) {
  Scene* scene = LoadOnly(kEveryKind);
  ASSERT_NE(scene, nullptr);
  auto* p = scene->FindByPath("Holder")->GetComponent<ValueProbe>();
  auto copy = SceneNode::CreateDetached("Copy");
  auto* q = copy->AddComponent<ValueProbe>();
  SimpleFieldContext ctx;
  // The list leaves out events and the fields that refer to nodes, components or templates; the
  // values here can be read with no scene around the copy.
  for (const char* name : {"count", "speed", "precise", "flag", "title", "tint", "glow", "size", "offset",
                           "bounds", "mode", "steps", "words", "icon", "anyAsset", "hits", "hitsByNumber"}) {
    const FieldInfo* f = ValueProbe::StaticType().FindField(name);
    ASSERT_NE(f, nullptr) << name;
    // Each field goes from p to JSON, into q, and back to JSON. Comparing the two JSON values
    // covers every kind in one loop without naming its C++ type, and the component is passed
    // through its base pointer because that is what read and write are called with.
    Json written = f->write(static_cast<const Component*>(p));
    EXPECT_TRUE(f->read(static_cast<Component*>(q), written, ctx)) << name << " " << written.dump();
    EXPECT_EQ(f->write(static_cast<const Component*>(q)), written) << name;
  }
  EXPECT_TRUE(ctx.errors.empty());
}

TEST_F(SceneFiles, WiredCallsRunInOrderWithTheirArgumentsThenListeners) {
  // The three onFire entries give no argument, a number and a text. On onValue the same method is
  // wired twice, once without an argument and once with a fixed one, to tell the event's value
  // from the wired value.
  Scene* scene = LoadOnly(R"({"nodes": [
    {"name": "Button", "components": [{"type": "ValueProbe", "fields": {
      "onFire": [{"target": {"node": "Menu", "component": "CallTarget"}, "method": "PlayGame"},
                 {"target": {"node": "Menu", "component": "CallTarget"}, "method": "setInt", "arg": 1},
                 {"target": {"node": "Menu", "component": "CallTarget"}, "method": "SetLabel", "arg": "Start"}],
      "onValue": [{"target": {"node": "Menu", "component": "CallTarget"}, "method": "SetLevel"},
                  {"target": {"node": "Menu", "component": "CallTarget"}, "method": "SetLevel", "arg": 0.25},
                  {"target": {"node": "Menu", "component": "CallTarget"}, "method": "PlayGame"}],
      "onToggle": [{"target": {"node": "Menu", "component": "CallTarget"}, "method": "SetFlag"}],
      "onPick": [{"target": {"node": "Menu", "component": "CallTarget"}, "method": "SetLevel"}]}}]},
    {"name": "Menu", "components": [{"type": "CallTarget"}]}]})");
  ASSERT_NE(scene, nullptr);
  auto* button = scene->FindByPath("Button")->GetComponent<ValueProbe>();
  auto* menu = scene->FindByPath("Menu")->GetComponent<CallTarget>();
  button->onFire.AddListener([&] { menu->calls.push_back("listener 1"); });
  button->onFire.AddListener([&] { menu->calls.push_back("listener 2"); });

  button->onFire.Invoke();
  EXPECT_EQ(menu->calls,
            (std::vector<std::string>{"PlayGame", "setInt 1", "SetLabel Start", "listener 1", "listener 2"}));
  menu->calls.clear();
  // The first wired call has no argument and gets 0.75, the second keeps its own 0.25, and
  // PlayGame takes nothing, so the value is dropped. Further down, onPick passes the integer 3 to
  // the same SetLevel.
  button->onValue.Invoke(0.75f);
  button->onToggle.Invoke(true);
  button->onPick.Invoke(3);
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"SetLevel 0.75", "SetLevel 0.25", "PlayGame",
                                                   "SetFlag true", "SetLevel 3"}))
      << "a call without an argument gets the event's value";

  menu->calls.clear();
  button->onFire.RemoveAllListeners();
  button->onFire.Invoke();
  EXPECT_EQ(menu->calls.size(), 3u) << "the scene's wiring stays";
  // After this step menu must not be read any more, so no check follows the last Invoke; the test
  // passes if that call simply returns.
  engine.Destroy(menu->node());
  engine.Step(0.02f);
  button->onFire.Invoke();  // a destroyed target is skipped
}

TEST_F(SceneFiles, TemplatesInstantiateWithTheirValuesAndInnerReferences) {
  // This template isn't listed in the scene's own templates; a reference to "Gem" has to find it
  // by its file name under templates/.
  assets.Write("templates/Gem.json", R"({"name": "Gem", "components": [{"type": "StartProbe",
                                        "fields": {"note": "from a file"}}]})");
  // Paths inside a template start with the template's own name, so "Coin/Shine" is the child of
  // whichever Coin is being wired, first the template and later its copy.
  Scene* scene = LoadOnly(R"({
    "nodes": [{"name": "Spawner", "components": [{"type": "ValueProbe",
               "fields": {"spawn": {"template": "Coin"}, "target": {"template": "Gem"}}}]}],
    "templates": [{"name": "Coin", "position": [9, 9, 9], "components": [
      {"type": "ValueProbe", "fields": {"count": 5, "title": "coin", "peer": {"node": "Coin/Shine", "component": "ValueProbe"},
       "onFire": [{"target": {"node": "Coin/Shine", "component": "CallTarget"}, "method": "setInt", "arg": 2}]}},
      {"type": "StartProbe"}],
      "children": [{"name": "Shine", "components": [{"type": "ValueProbe"}, {"type": "CallTarget"}]}]}]})");
  ASSERT_NE(scene, nullptr);
  // A whole frame passes before the count is read, so a hook that came late rather than at load
  // would show up too. Both Coin and Gem carry a StartProbe.
  engine.Step(0.02f);
  EXPECT_EQ(StartProbe::awakes, 0) << "templates get no hooks";
  auto* spawner = scene->FindByPath("Spawner")->GetComponent<ValueProbe>();
  ASSERT_TRUE(spawner->spawn);
  ASSERT_TRUE(spawner->target);
  EXPECT_EQ(spawner->target->GetComponent<StartProbe>()->note, "from a file");

  SceneNode* parent = &spawner->node();
  // The position given here replaces the template's (9, 9, 9). glm::quat takes w first, so (1, 0,
  // 0, 0) is no rotation.
  SceneNode* coin = engine.Instantiate(*spawner->spawn, glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0), parent);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->parent(), parent);
  EXPECT_EQ(coin->transform().position(), glm::vec3(1, 0, 0));
  auto* copy = coin->GetComponent<ValueProbe>();
  EXPECT_EQ(copy->count, 5);
  EXPECT_EQ(copy->title, "coin");
  SceneNode* shine = coin->FindChild("Shine");
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(copy->peer.Get(), shine->GetComponent<ValueProbe>()) << "inner references point at the copy";
  // The call was wired in the template to Coin/Shine, so hearing it on the copy's Shine shows that
  // events are redirected as well as plain references.
  copy->onFire.Invoke();
  EXPECT_EQ(shine->GetComponent<CallTarget>()->calls, (std::vector<std::string>{"setInt 2"}));
  // Awake has already run inside Instantiate, with no step in between, while Start waits for the
  // next frame.
  EXPECT_EQ(StartProbe::awakes, 1);
  engine.Step(0.02f);
  EXPECT_EQ(StartProbe::starts, 1);
}

TEST_F(SceneFiles, InstancesCopyTheirTemplateAndTakeOverrides) {
  LogCapture log;
  // An override's node path is relative to the copy, so "Crown" means Forest/Oak/Crown, and an
  // override without a node changes the copy's root. Oak sets its own name, position and extra
  // child; the second instance sets nothing and shows what comes from the template alone.
  Scene* scene = LoadOnly(R"({
    "nodes": [
      {"name": "Forest", "children": [
        {"instance": "Tree", "name": "Oak", "position": [4, 0, 2],
         "overrides": [{"node": "Crown", "component": "ValueProbe", "fields": {"title": "red", "target": {"node": "Well"}}},
                       {"component": "ValueProbe", "fields": {"count": 9}}],
         "children": [{"name": "Nest"}]},
        {"instance": "Tree"}]},
      {"name": "Well"},
      {"name": "Watcher", "components": [{"type": "ValueProbe", "fields": {"target": {"node": "Forest/Oak/Crown"}}}]}],
    "templates": [{"name": "Tree", "position": [1, 1, 1], "components": [
      {"type": "ValueProbe", "fields": {"count": 5, "peer": {"node": "Tree/Crown", "component": "ValueProbe"}}},
      {"type": "StartProbe"}],
      "children": [{"name": "Crown", "components": [{"type": "ValueProbe", "fields": {"title": "green"}}]}]}]})");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  // There is one StartProbe in each of the two copies, and the template's own doesn't wake, which
  // gives 2.
  EXPECT_EQ(StartProbe::awakes, 2) << "copies wake with the scene";

  SceneNode* oak = scene->FindByPath("Forest/Oak");
  SceneNode* plain = scene->FindByPath("Forest/Tree");
  ASSERT_NE(oak, nullptr);
  ASSERT_NE(plain, nullptr) << "an instance without a name keeps the template's";
  // A position on the instance replaces the template's outright and isn't added to it: (4, 0, 2),
  // not (5, 1, 3).
  EXPECT_EQ(oak->transform().localPosition(), glm::vec3(4, 0, 2));
  EXPECT_EQ(plain->transform().localPosition(), glm::vec3(1, 1, 1));
  EXPECT_NE(oak->FindChild("Nest"), nullptr);
  EXPECT_EQ(plain->FindChild("Nest"), nullptr);

  auto* oakProbe = oak->GetComponent<ValueProbe>();
  auto* oakCrown = oak->FindChild("Crown")->GetComponent<ValueProbe>();
  auto* plainProbe = plain->GetComponent<ValueProbe>();
  auto* plainCrown = plain->FindChild("Crown")->GetComponent<ValueProbe>();
  EXPECT_EQ(oakProbe->count, 9);
  EXPECT_EQ(oakCrown->title, "red");
  EXPECT_EQ(oakCrown->target.Get(), scene->FindByPath("Well")) << "override references resolve in the scene";
  EXPECT_EQ(plainProbe->count, 5) << "an override changes its own copy only";
  EXPECT_EQ(plainCrown->title, "green");
  EXPECT_EQ(oakProbe->peer.Get(), oakCrown) << "references inside the template point at the copy";
  EXPECT_EQ(plainProbe->peer.Get(), plainCrown);
  // Forest/Oak/Crown doesn't stand in the file as a node; it exists once the instance has been
  // copied. The watcher's reference can therefore be resolved only after the copies are made.
  EXPECT_EQ(scene->FindByPath("Watcher")->GetComponent<ValueProbe>()->target.Get(), &oakCrown->node())
      << "scene references reach into a copy";
}

TEST_F(SceneFiles, FaultyInstancesGiveOneErrorLineEach) {
  struct Case {
    const char* label;
    const char* entry;
    const char* expected;
  };
  // Each expected text is looked for as a part of the error line, so a case spells out just what
  // identifies its fault: the node's path, the index of the override or the name that wasn't
  // found.
  const Case cases[] = {
      {"unknown template", R"({"instance": "Pine"})", "node 'Pine': instance: no template named 'Pine'"},
      {"unknown template text", R"({"instance": "Pine", "name": "P"})", "instance: no template named 'Pine'"},
      {"not a name", R"({"instance": 3})", "an instance names its template"},
      {"overrides without an instance", R"({"name": "X", "overrides": []})", "node 'X': overrides: overrides change the copy"},
      {"no such part", R"({"instance": "Tree", "overrides": [{"node": "Root", "component": "ValueProbe", "fields": {}}]})",
       "node 'Tree': overrides[0]: the copy has no node at 'Root'"},
      {"no such component", R"({"instance": "Tree", "overrides": [{"node": "Crown", "component": "CallTarget", "fields": {}}]})",
       "node 'Tree/Crown' has no CallTarget"},
      {"unknown type", R"({"instance": "Tree", "overrides": [{"component": "Nope", "fields": {}}]})",
       "no component type 'Nope'"},
      {"unknown field", R"({"instance": "Tree", "overrides": [{"node": "Crown", "component": "ValueProbe", "fields": {"nope": 1}}]})",
       "node 'Tree/Crown': ValueProbe.nope: ValueProbe has no field 'nope'"},
      {"unknown entry", R"({"instance": "Tree", "overrides": [{"component": "ValueProbe", "field": {}}]})",
       "an override has no entry 'field'"},
      {"not a list", R"({"instance": "Tree", "overrides": {"Crown": {}}})", "expected a list of"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // The engine lives through the whole loop, so without this reset the awakes of earlier cases
    // would add up and the check for exactly 1 would fail from the second case on.
    StartProbe::Reset();
    // The case's entry is set between a healthy node and the templates, so a fault that ended the
    // load would also lose Good's awake.
    Scene* scene = LoadOnly(std::string(R"({"nodes": [{"name": "Good", "components": [{"type": "StartProbe"}]}, )") +
                            c.entry + R"(], "templates": [{"name": "Tree", "components": [{"type": "ValueProbe"}],
                              "children": [{"name": "Crown", "components": [{"type": "ValueProbe"}]}]},
                              {"name": "Grove", "children": [{"instance": "Tree"}]}]})");
    auto errors = log.Texts(LogLevel::Error);
    // The template that holds an instance is a fault of every case's file.
    ASSERT_EQ(errors.size(), 2u) << c.label << ": " << ::testing::PrintToString(errors);
    // The template's fault is logged ahead of the one in the scene's nodes, so index 0 is the
    // shared error and index 1 belongs to the case.
    EXPECT_NE(errors[0].find("template 'Grove', node 'Grove/Tree': instance: an instance stands in the scene"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find(c.expected), std::string::npos) << c.label << ": " << errors[1];
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(StartProbe::awakes, 1) << c.label << ": the rest of the scene still loads";
  }
}

TEST_F(SceneFiles, TemplatesThatCopyThemselvesCannotStallAFrame) {
  LogCapture log;
  // Each copy copies the template twice more when it starts, or once more when it wakes.
  Scene* scene = LoadOnly(R"({
    "nodes": [{"name": "Seed", "components": [{"type": "CopyProbe", "fields": {"piece": {"template": "Twice"}}}]},
              {"name": "Waker", "components": [{"type": "CopyProbe", "fields": {"piece": {"template": "Echo"}}}]}],
    "templates": [
      {"name": "Twice", "components": [{"type": "CopyProbe", "fields": {"piece": {"template": "Twice"}, "count": 2}}]},
      {"name": "Echo", "components": [{"type": "CopyProbe", "fields": {"piece": {"template": "Echo"}, "inAwake": true}}]}]})");
  ASSERT_NE(scene, nullptr);
  // The counter is static and is set to zero after loading, so that it holds just the copies made
  // by the frames stepped below.
  CopyProbe::made = 0;
  engine.Step(0.02f);
  const int firstFrame = CopyProbe::made;
  // Twice doubles with each round of starts, 2, 4, 8 and so on, passing 1000 after about ten
  // rounds. Without a limit the frame would not end, since each round leaves a larger one to
  // start.
  EXPECT_GT(firstFrame, 1000) << "copies made by starts still start in the same frame";
  EXPECT_LT(firstFrame, 6000) << "but only so many";
  // The copies left over from a frame must neither be forgotten, so the count has to grow, nor be
  // started all together, so the growth has the same upper bound as in the first frame.
  for (int frame = 2; frame <= 4; ++frame) {
    const int before = CopyProbe::made;
    engine.Step(0.02f);
    EXPECT_GT(CopyProbe::made, before) << "the rest start in the next frames";
    EXPECT_LT(CopyProbe::made - before, 6000) << "as many a frame, not all that waited: frame " << frame;
  }
  auto errors = log.Texts(LogLevel::Error);
  // The one error comes from Echo, whose copies nest inside each other's Awake and are cut off at
  // a depth. Twice is merely spread over later frames and logs nothing.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("Instantiate: copies of 'Echo' made while copies wake nest deeper than 32"),
            std::string::npos)
      << errors[0];
}

TEST_F(SceneFiles, TemplatesThatMultiplyStopAtTheFramesBudgetUntilTheScenesChange) {
  // "Grow": the copies go under the copier, whose reference to its template
  // points at itself in a copy, so every copy takes along the ones made before
  // it: six copies at a start make 63 times the copier's tree, and each copy
  // does the same when it starts. "Spread": every copy makes three more at
  // its start, at the root, frame after frame.
  struct Case {
    const char* label;
    const char* fields;
  };
  // In the first case each copy takes the tree as it stands at that moment, so six copies add 1,
  // 2, 4, 8, 16 and 32 trees, 63 in all. A budget that counted calls instead of nodes would miss
  // this growth.
  const Case cases[] = {
      {"grows inside one frame", R"("count": 6, "underItself": true)"},
      {"spreads frame after frame", R"("count": 3)"},
  };
  const int budget = Engine::kMaxInstantiatedNodesPerFrame;
  for (const Case& c : cases) {
    LogCapture log;
    // The seed in the scene and the template carry the same component text, so a copy goes on
    // copying just as the seed did.
    const std::string probe =
        std::string(R"({"type": "CopyProbe", "fields": {"piece": {"template": "Copier"}, )") + c.fields +
        "}}";
    Scene* scene = LoadOnly(R"({"nodes": [{"name": "Seed", "components": [)" + probe +
                            R"(]}], "templates": [{"name": "Copier", "components": [)" + probe + "]}]}");
    ASSERT_NE(scene, nullptr) << c.label;
    // Counts the nodes in the engine itself, which keeps the check independent of any counter in
    // the copying code.
    auto nodes = [&] {
      int n = 0;
      engine.ForEachNode(true, [&](SceneNode&) { return ++n; });
      return n;
    };
    // The count after loading is the base line, so the scene's own nodes don't weigh on the first
    // frame's budget.
    int before = nodes();
    int stoppedAt = 0;
    for (int frame = 1; frame <= 12; ++frame) {
      engine.Step(0.02f);
      const int now = nodes();
      EXPECT_LE(now - before, budget) << c.label << ", frame " << frame;
      // Remembers the first frame that logged an error. That frame may still have added copies
      // before it hit the budget, so the check for no growth starts with the frame after it.
      if (!stoppedAt && !log.Texts(LogLevel::Error).empty()) stoppedAt = frame;
      if (stoppedAt && frame > stoppedAt) {
        EXPECT_EQ(now, before) << c.label << ": nothing copied after the stop, frame " << frame;
      }
      // Each frame is measured against the one before. When the loop ends, this holds the final
      // node count, which the check against half the budget relies on: it would catch a stop that
      // came far too early.
      before = now;
    }
    EXPECT_GT(stoppedAt, 0) << c.label;
    EXPECT_GT(before, budget / 2) << c.label << ": copies are made up to the budget";
    auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << c.label << ": " << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Instantiate: a copy of '"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("past 5000 copied nodes"), std::string::npos) << errors[0];

    // Another scene brings copies back.
    auto plain = SceneNode::CreateDetached("Plain");
    // The stop isn't tied to the template that ran over: a plain node that was never copied is
    // refused too, and the same call succeeds once a scene has been created.
    EXPECT_EQ(engine.Instantiate(*plain), nullptr) << c.label;
    engine.CreateScene("Next");
    EXPECT_NE(engine.Instantiate(*plain), nullptr) << c.label;
  }
}

TEST_F(SceneFiles, AScenePastTheDeepestNestingIsRefusedWhole) {
  // A chain of `levels` nodes below a root, in the scene or in a template.
  auto chain = [](int levels) {
    std::string node = R"({"name": "Leaf", "components": [{"type": "StartProbe"}]})";
    // Wraps the text from the inside out, so chain(2) is N holding N holding Leaf, and Leaf lies
    // `levels` below the outermost node.
    for (int i = 0; i < levels; ++i) node = R"({"name": "N", "children": [)" + node + "]}";
    return node;
  };
  struct Case {
    const char* label;
    std::string json;
    bool loads;
  };
  // Taken from the builder so that the cases stay right at the limit and one past it if the limit
  // changes; the text expected below spells the number out and would have to change with it.
  const int most = SceneBuilder::kMaxDepth;
  // The third case has no nodes at all, so its refusal can come only from the template.
  const Case cases[] = {
      {"nodes as deep as may be", R"({"nodes": [)" + chain(most) + "]}", true},
      {"nodes one level deeper", R"({"nodes": [)" + chain(most + 1) + "]}", false},
      {"a template one level deeper", R"({"nodes": [], "templates": [)" + chain(most + 1) + "]}", false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    StartProbe::Reset();
    Scene* scene = LoadOnly(c.json);
    auto errors = log.Texts(LogLevel::Error);
    if (c.loads) {
      EXPECT_NE(scene, nullptr) << c.label;
      EXPECT_TRUE(errors.empty()) << c.label << ": " << ::testing::PrintToString(errors);
      // The probe sits on Leaf, so one awake means the chain was built down to its end and not cut
      // short.
      EXPECT_EQ(StartProbe::awakes, 1) << c.label << ": the deepest node is built";
    } else {
      EXPECT_EQ(scene, nullptr) << c.label;
      // One line for the whole file is expected, not one for each node below the limit.
      ASSERT_EQ(errors.size(), 1u) << c.label << ": " << ::testing::PrintToString(errors);
      EXPECT_EQ(errors[0], "scenes/Probe.json: nodes nest deeper than 64") << c.label;
    }
  }
}

// One row of the table of faults. json is a single entry for a node's list of children, and label
// also becomes the test's name, so labels must differ from each other.
struct BadCase {
  const char* label;
  const char* json;
  const char* expected;  // in the one error line, besides the file name
};
// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BadCase. Without it a failing case would be printed as the raw bytes of three pointers.
inline void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

// SceneFiles already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class BadSceneFiles : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneFiles, GiveOneErrorLineAndTheRestLoads) {
  const BadCase& c = GetParam();
  LogCapture log;
  // The faulty entry becomes a child of Panel, which is why the expected paths begin with Panel/
  // and why a case that refers to its own node writes Panel/X. Good stands first, outside Panel,
  // as the part that has to survive.
  Scene* scene = LoadOnly(std::string(R"({"nodes": [{"name": "Good", "components": [{"type": "StartProbe"}]},
                                                   {"name": "Panel", "children": [)") +
                          c.json + "]}]}");
  auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u) << c.label << ": " << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("scenes/Probe.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  ASSERT_NE(scene, nullptr);
  EXPECT_NE(scene->FindByPath("Good"), nullptr);
  EXPECT_EQ(StartProbe::awakes, 1) << "the rest of the scene still loads";
}

// The rows go from unknown names and wrong kinds through references, assets and wired calls to
// numbers that a float can't hold. The largest float is about 3.4028e38, so 3.5e38 is just past
// it, while 1e39, 1e300 and -1e39 are still ordinary doubles that parse without trouble. Those
// rows put the bad number at y, z and w, and the error has to name that part.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFiles,
    ::testing::Values(
        BadCase{"unknown type", R"({"name": "X", "components": [{"type": "NoSuchThing"}]})",
                "node 'Panel/X': components[0]: unknown component type 'NoSuchThing'"},
        BadCase{"unknown field",
                R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"nope": 1}}]})",
                "node 'Panel/X': ValueProbe.nope: ValueProbe has no field 'nope'"},
        BadCase{"wrong kind",
                R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"count": "ten"}}]})",
                "node 'Panel/X': ValueProbe.count: expected an integer, found string"},
        BadCase{
            "missing node",
            R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"target": {"node": "Nowhere"}}}]})",
            "node 'Panel/X': ValueProbe.target: no node at 'Nowhere'"},
        BadCase{
            "missing component",
            R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"peer": {"node": "Good"}}}]})",
            "ValueProbe.peer: node 'Good' has no ValueProbe"},
        BadCase{
            "missing template",
            R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"spawn": {"template": "../etc"}}}]})",
            "ValueProbe.spawn: no template named '../etc'"},
        BadCase{
            "escaping asset",
            R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"icon": "../secret.png"}}]})",
            "ValueProbe.icon: asset path '../secret.png' must be relative"},
        BadCase{"absolute asset",
                R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"icon": "/etc/passwd"}}]})",
                "ValueProbe.icon: asset path '/etc/passwd'"},
        BadCase{
            "asset of another kind",
            R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"icon": {"path": "a.wav", "kind": "audio"}}}]})",
            "expected a sprite asset, found a audio asset"},
        BadCase{"unknown layer", R"({"name": "X", "layer": "Lava"})",
                "node 'Panel/X': layer: no layer is named 'Lava'"},
        BadCase{
            "bad call",
            R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"onFire": [{"target": {"node": "Good", "component": "StartProbe"}, "method": "Fly"}]}}]})",
            "ValueProbe.onFire: StartProbe has no operation 'Fly'"},
        BadCase{
            "wrong argument",
            R"({"name": "X", "components": [{"type": "CallTarget"}, {"type": "ValueProbe", "fields": {"onFire": [{"target": {"node": "Panel/X", "component": "CallTarget"}, "method": "setInt", "arg": "one"}]}}]})",
            "CallTarget.setInt takes int, not \"one\""},
        BadCase{
            "missing argument",
            R"({"name": "X", "components": [{"type": "CallTarget"}, {"type": "ValueProbe", "fields": {"onFire": [{"target": {"node": "Panel/X", "component": "CallTarget"}, "method": "setInt"}]}}]})",
            "CallTarget.setInt needs int 'arg'"},
        BadCase{"unknown node entry", R"({"name": "X", "colour": "#FFFFFF"})",
                "node 'Panel/X': colour: unknown node entry"},
        BadCase{"not a node", R"(42)", "node 'Panel/?': expected a node object, found number"},
        BadCase{"position past a float", R"({"name": "X", "position": [0, 1e39, 0]})",
                "node 'Panel/X': position: y 1e+39 is out of a float's range"},
        BadCase{"scale past a float", R"({"name": "X", "scale": {"x": 1, "y": 1, "z": 1e300}})",
                "node 'Panel/X': scale: z 1e+300 is out of a float's range"},
        BadCase{"rotation past a float", R"({"name": "X", "rotation": [0, 0, 0, -1e39]})",
                "node 'Panel/X': rotation: w -1e+39 is out of a float's range"},
        BadCase{"number field past a float",
                R"({"name": "X", "components": [{"type": "ValueProbe", "fields": {"speed": 3.5e38}}]})",
                "node 'Panel/X': ValueProbe.speed: 3.5e+38 is out of a float's range"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // gtest accepts just letters, digits and underscores in these names, so "unknown type"
      // becomes unknown_type. Two labels that differ only in punctuation would give the same name,
      // which gtest rejects.
      std::string n = info.param.label;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A scene file names its own layers; each wrong entry is one error line, and
// the scene and the right names are kept.
TEST_F(SceneFiles, LayerNamesOfTheFileGiveOneErrorLineEachAndTheRestAreKept) {
  struct Case {
    const char* layers;
    const char* expected;  // the one error line; empty: none
  };
  // Indices must be whole numbers from 0 to 31, so 32, -1 and 8x fail. Naming layer 5 "UI" again
  // agrees with the built-in name and passes, while another name for it fails. In the last row the
  // error falls on 9, because "10" sorts before "9" as text and layer 10 has taken the name by
  // then.
  const Case cases[] = {
      {R"({"8": "Coins"})", ""},
      {R"(["Coins"])", R"(scenes/Probe.json: layers: expected {"INDEX": "NAME", ...})"},
      {R"({"32": "Coins"})", "scenes/Probe.json: layers: 32: not a layer index 0..31"},
      {R"({"8x": "Coins"})", "scenes/Probe.json: layers: 8x: not a layer index 0..31"},
      {R"({"-1": "Coins"})", "scenes/Probe.json: layers: -1: not a layer index 0..31"},
      {R"({"9": ""})", "scenes/Probe.json: layers: 9: a layer name must be a non-empty text"},
      {R"({"9": 7})", "scenes/Probe.json: layers: 9: a layer name must be a non-empty text"},
      {R"({"5": "Lava"})", "scenes/Probe.json: layers: 5: layer 5 is the built-in 'UI'"},
      {R"({"5": "UI"})", ""},
      {R"({"9": "Coins", "10": "Coins"})", "scenes/Probe.json: layers: 9: 'Coins' already names layer 10"},
  };
  for (const Case& c : cases) {
    // Names given by one case would otherwise stay for the next and turn "Coins" on another layer
    // into a clash.
    LayerMask::ResetNames();
    LogCapture log;
    const std::string layers = c.layers;
    Scene* scene = LoadOnly(R"({"layers": )" + layers + R"(, "nodes": [{"name": "Holder"}]})");
    ASSERT_NE(scene, nullptr) << layers;
    EXPECT_NE(scene->FindByPath("Holder"), nullptr) << layers;
    const auto errors = log.Texts(LogLevel::Error);
    // Tests the first character: a row that expects no error has none.
    if (*c.expected) {
      ASSERT_EQ(errors.size(), 1u) << layers << ": " << ::testing::PrintToString(errors);
      EXPECT_EQ(errors[0], c.expected) << layers;
    } else {
      EXPECT_TRUE(errors.empty()) << layers << ": " << ::testing::PrintToString(errors);
    }
    engine.UnloadScene(*scene);
  }
  // Names are reset at the start of a case and not at its end, so those of the last row are still
  // in place here, after its scene has been unloaded.
  EXPECT_EQ(LayerMask::NameToLayer("Coins"), 10) << "a name already given keeps its layer";
  LayerMask::ResetNames();
}

TEST_F(SceneFiles, UnreadableFilesAndUnknownScenesLoadNothing) {
  assets.Scene("Good", R"({"nodes": [{"name": "Keep", "components": [{"type": "StartProbe"}]}]})");
  assets.Scene("Broken", R"({"nodes": [{"name": )");
  assets.Scene("Array", R"([1, 2])");
  // Missing is listed but has no file, which separates a file that can't be opened from a name
  // that isn't in the list. Broken is JSON cut off in the middle, and Array is valid JSON of the
  // wrong shape.
  assets.Build({"Good", "Broken", "Array", "Missing"});
  manager.SetBuildList(BuildList::Load(assets.root()));
  ASSERT_NE(manager.LoadSceneNow("Good"), nullptr);

  struct Case {
    const char* name;
    const char* expected;
  };
  // The last name would lead to a file that does exist, scenes/../scenes/Good.json, so what
  // refuses it is the comparison with the list and not a failed open.
  for (const Case& c : {Case{"Broken", "scenes/Broken.json: not valid JSON"},
                        Case{"Missing", "scenes/Missing.json: cannot open"},
                        Case{"Array", "scenes/Array.json: a scene file holds an object"},
                        Case{"Elsewhere", "scene 'Elsewhere' is not in the build list"},
                        Case{"../scenes/Good", "is not in the build list"}}) {
    LogCapture log;
    EXPECT_EQ(manager.LoadSceneNow(c.name), nullptr) << c.name;
    auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_NE(manager.GetSceneByName("Good"), nullptr) << "the open scene stays";
  }
  LogCapture async;
  auto op = manager.LoadSceneAsync("Broken", LoadSceneMode::Additive);
  // The cap of 100 frames makes a load that never finishes fail the check below instead of hanging
  // the test.
  for (int i = 0; i < 100 && !op->isDone(); ++i) engine.Step(0.02f);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_TRUE(async.Contains(LogLevel::Error, "scenes/Broken.json: not valid JSON"));
  // The list holds four names, so the highest index is 3. The operation for index 7 is done and
  // failed right away, with no step in between.
  auto unknown = manager.LoadSceneAsync(7);
  EXPECT_TRUE(unknown->isDone() && unknown->failed());
  EXPECT_FALSE(manager.LoadScene(-1));
}

TEST(SceneBuildList, KeepsOnlyValidUniqueNames) {
  std::vector<std::string> errors;
  BuildList list =
      BuildList::FromJson(Json::parse(R"({"scenes": ["Start", "../x", "Start", "Coin Hunt", 3, "/abs"]})"),
                          "scenes/build.json", errors);
  EXPECT_EQ(list.names(), (std::vector<std::string>{"Start", "Coin Hunt"}));
  // One error for each dropped entry: "../x", the second "Start", the number 3 and "/abs".
  EXPECT_EQ(errors.size(), 4u);
  // Indices count the names that were kept, so "Coin Hunt" is 1 although it stands fifth in the
  // file.
  EXPECT_EQ(list.IndexOf("Coin Hunt"), 1);
  EXPECT_EQ(list.IndexOf("Nope"), -1);
  EXPECT_EQ(list.NameAt(5), "");
}

TEST(SceneAssetPaths, StayInsideTheAssetsDirectory) {
  // The last of these passes because dots inside a longer name don't climb; ".." matters only as a
  // whole segment between slashes.
  for (const char* good : {"a.png", "sprites/coin.png", "ui/fonts/Noto Sans.ttf", "a..b/c"})
    EXPECT_TRUE(IsSafeAssetPath(good)) << good;
  // A path is judged by its text alone, with no file present. "a/./b", "a//b" and "a/" stay inside
  // the directory but are refused as well, so an accepted path has no empty or dot segments.
  // Backslashes, a drive prefix and a line break are refused too.
  for (const char* bad :
       {"", "/etc/passwd", "../a.png", "a/../../b", "a/./b", "a//b", "a/", "C:/x", "a\\..\\b", "a\nb"})
    EXPECT_FALSE(IsSafeAssetPath(bad)) << bad;
}

TEST(SceneLayers, NamesAndMasks) {
  LayerMask::ResetNames();
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // Default is bit 0 and UI is bit 5, so the mask is 1 + 32 = 33; an unknown name adds no bit.
  EXPECT_EQ(LayerMask::GetMask("Default", "UI", "Nope"), 0b100001);
  EXPECT_TRUE(LayerMask::SetLayerName(31, "Top"));
  EXPECT_FALSE(LayerMask::SetLayerName(32, "Beyond"));
  // Bit 31 is the sign bit of an int, so the expected value is shifted as unsigned and then
  // converted. The mask comes out negative, and Contains still has to find the layer in it.
  EXPECT_EQ(LayerMask::GetMask("Top"), int(1u << 31));
  EXPECT_TRUE(LayerMask(LayerMask::GetMask("Top")).Contains(31));
  // The table of names is shared by the whole process, so "Top" is dropped before another test can
  // see it.
  LayerMask::ResetNames();
}

}  // namespace
}  // namespace solvane::test
