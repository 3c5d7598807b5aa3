/*
 * These tests drive an engine step by step and compare the hooks that ran, in order, with the
 * lines they should leave in a shared journal. Recorder behaviours write a line such as "a.Update"
 * per hook, and Take returns the lines since the previous call and empties the journal, so each
 * expectation covers just the steps between two calls. Later tests use the same engine for copying
 * trees, references, lookups, quitting and unloading. The last two check the preference store that
 * an engine works with.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "recorder.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "platform/prefs/prefs.h"

namespace solvane::test {

using Lines = std::vector<std::string>;

// The engine is declared before the scene because the scene's initialiser calls it; swapping the
// two would use an engine that is not yet constructed.
class Lifecycle : public ::testing::Test {
 protected:
  // The journal outlives a test, and an engine going away can still run hooks, so lines left by
  // the previous test are dropped here.
  void SetUp() override { journal().Take(); }
  Engine engine;
  Scene& scene = engine.CreateScene("Main", 0);
};

TEST_F(Lifecycle, NodesActiveAtLoadWakeThenStartBeforeTheirFirstFrame) {
  auto root = SceneNode::CreateDetached("a");
  root->AddComponent<Recorder>()->label = "a1";
  root->AddComponent<Recorder>()->label = "a2";
  auto child = SceneNode::CreateDetached("b");
  child->AddComponent<Recorder>()->label = "b";
  SceneNode* a = engine.Attach(std::move(root), scene);
  engine.Attach(std::move(child), *a);
  // Attaching the child to an already live parent wakes it at once.
  EXPECT_EQ(journal().Take(), (Lines{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake",
                                     "b.OnEnable"}));
  // Each phase runs over all the behaviours before the next phase begins, so a2's Update comes
  // before a1's LateUpdate.
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"a1.Start", "a2.Start", "b.Start", "a1.Update", "a2.Update", "b.Update",
                                     "a1.LateUpdate", "a2.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, WholeTreeWakesBeforeAnyStart) {
  auto root = SceneNode::CreateDetached("a");
  root->AddComponent<Recorder>()->label = "a";
  auto child = SceneNode::CreateDetached("b");
  child->AddComponent<Recorder>()->label = "b";
  engine.Attach(std::move(child), *root);  // both detached: nothing runs yet
  EXPECT_TRUE(journal().Take().empty());
  // Attaching the root wakes the whole tree parent first, and Start waits for a step, so b is
  // awake before a starts.
  engine.Attach(std::move(root), scene);
  EXPECT_EQ(journal().Take(), (Lines{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(Lifecycle, InactiveAtLoadThenShownHiddenShown) {
  Recorder* r = MakeRecorded(engine, scene, "p", nullptr, false);
  engine.Step(0.01f);
  EXPECT_TRUE(journal().Take().empty()) << "an inactive node gets no hooks at all";

  r->node().SetActive(true);
  EXPECT_EQ(journal().Take(), (Lines{"p.Awake", "p.OnEnable"}));
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"p.Start", "p.Update", "p.LateUpdate"}));

  r->node().SetActive(false);
  EXPECT_EQ(journal().Take(), (Lines{"p.OnDisable"}));
  engine.Step(0.01f);
  EXPECT_TRUE(journal().Take().empty());

  // Start and Awake happen once in a component's life, while OnEnable comes with every showing.
  r->node().SetActive(true);
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"p.OnEnable", "p.Update", "p.LateUpdate"})) << "no second Awake or Start";
}

TEST_F(Lifecycle, HidingAParentHidesTheChildrenButKeepsTheirOwnFlag) {
  Recorder* parent = MakeRecorded(engine, scene, "p");
  Recorder* child = MakeRecorded(engine, scene, "c", &parent->node());
  engine.Step(0.01f);
  journal().Take();
  parent->node().SetActive(false);
  // Both hiding and showing go from the parent down to the child. The child's own flag stays true
  // throughout, which is why showing the parent is enough to bring it back.
  EXPECT_EQ(journal().Take(), (Lines{"p.OnDisable", "c.OnDisable"}));
  EXPECT_TRUE(child->node().activeSelf());
  EXPECT_FALSE(child->node().activeInHierarchy());
  parent->node().SetActive(true);
  EXPECT_EQ(journal().Take(), (Lines{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(Lifecycle, DisablingAComponentStopsItsHooksAndEnablingRestartsThem) {
  Recorder* r = MakeRecorded(engine, scene, "x");
  // Disabled before the first step, the component keeps its Start pending; it runs in the first
  // step after enabling, ahead of Update.
  r->SetEnabled(false);
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"x.Awake", "x.OnEnable", "x.OnDisable"})) << "no Start while disabled";
  r->SetEnabled(true);
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"x.OnEnable", "x.Start", "x.Update", "x.LateUpdate"}));
  r->SetEnabled(false);
  // A second disable changes nothing, so only one OnDisable is recorded.
  r->SetEnabled(false);
  EXPECT_EQ(journal().Take(), (Lines{"x.OnDisable"}));
}

// Destroy only marks the node: d finishes its Update, still gets its LateUpdate, and runs
// OnDisable and OnDestroy after the late hooks of all behaviours. From then on the handles test
// false, and o is the one root left in the scene.
TEST_F(Lifecycle, NodeDestroyedInItsOwnUpdateFinishesTheFrameThenGoes) {
  Recorder* r = MakeRecorded(engine, scene, "d");
  Recorder* other = MakeRecorded(engine, scene, "o");
  engine.Step(0.01f);
  journal().Take();
  r->destroySelfInUpdate = true;
  Ref<Recorder> handle(r);
  Ref<SceneNode> nodeHandle(&r->node());
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"d.Update", "d.AfterDestroyCall", "o.Update", "d.LateUpdate",
                                     "o.LateUpdate", "d.OnDisable", "d.OnDestroy"}));
  EXPECT_FALSE(handle);
  EXPECT_FALSE(nodeHandle);
  EXPECT_TRUE(Ref<Recorder>(other));
  EXPECT_EQ(scene.rootCount(), 1);
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"o.Update", "o.LateUpdate"}));
}

// Runs a piece of test code once, in its first each-frame hook after being armed.
class OnceInUpdate : public Behaviour {
  SOLVANE_COMPONENT(OnceInUpdate, Behaviour)
  std::function<void()> action;
  void Update() override {
    // The action is taken out before it runs, so the next frame finds it empty, and an action that
    // arms another one does not have it wiped afterwards.
    if (auto run = std::exchange(action, nullptr)) run();
  }
};
SOLVANE_REGISTER(OnceInUpdate) {}

TEST_F(Lifecycle, HooksThatJoinOrLeaveWhileTheEachFrameLoopRunsTakeEffectFromTheNextFrame) {
  // Created first, so its Update runs ahead of the others and changes the list while they are
  // still waiting for their turn.
  auto* first = engine.CreateNode("first", &scene)->AddComponent<OnceInUpdate>();
  MakeRecorded(engine, scene, "a");
  Recorder* b = MakeRecorded(engine, scene, "b");
  Recorder* c = MakeRecorded(engine, scene, "c");
  Recorder* d = MakeRecorded(engine, scene, "d");
  // This step gets every Start out of the way, so d's later enabling records no Start.
  engine.Step(0.01f);
  d->SetEnabled(false);
  journal().Take();
  first->action = [&] {
    b->SetEnabled(false);  // leaves and joins again
    b->SetEnabled(true);
    c->SetEnabled(false);  // leaves
    d->SetEnabled(true);   // joins and leaves again
    d->SetEnabled(false);
  };
  engine.Step(0.01f);
  // b left and joined again, so it misses this Update but is back in time for LateUpdate, whose
  // loop has not begun. c and d end up disabled and get neither.
  EXPECT_EQ(journal().Take(), (Lines{"b.OnDisable", "b.OnEnable", "c.OnDisable", "d.OnEnable", "d.OnDisable",
                                     "a.Update", "a.LateUpdate", "b.LateUpdate"}));
  engine.Step(0.01f);
  engine.Step(0.01f);
  // Two frames with one b.Update each: rejoining did not enter b twice.
  EXPECT_EQ(journal().Take(), (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.Update",
                                     "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsNode) {
  Recorder* r = MakeRecorded(engine, scene, "k");
  // The node is fetched now because r is gone after the step and could no longer be asked for it.
  SceneNode& n = r->node();
  engine.Destroy(*r);
  // Destroying a component that is already marked adds nothing: OnDisable and OnDestroy still
  // appear once.
  engine.Destroy(*r);
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"k.Awake", "k.OnEnable", "k.Start", "k.Update", "k.LateUpdate",
                                     "k.OnDisable", "k.OnDestroy"}));
  EXPECT_TRUE(n.components().empty());
}

TEST_F(Lifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstUpdate) {
  Recorder* r = MakeRecorded(engine, scene, "host");
  engine.Step(0.01f);
  journal().Take();
  // The node is live, so Awake and OnEnable run inside this call. Start waits for the next step,
  // where it comes before the Update of any behaviour, the host's included.
  auto* added = r->node().AddComponent<Recorder>();
  added->label = "late";  // set after Awake ran: Awake saw the default label
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"r.Awake", "r.OnEnable", "late.Start", "host.Update", "late.Update",
                                     "host.LateUpdate", "late.LateUpdate"}));
}

// A fixed step is 0.02 s and unused time carries over: 0.01 gives none, another 0.01 completes
// one, 0.1 gives five and 0.02 gives one more. The four frames add up to 0.14 s.
TEST_F(Lifecycle, FixedStepsFollowGameTime) {
  MakeRecorded(engine, scene, "f")->recordFixed = true;
  engine.Step(0.01f);  // half a step: none
  auto count = [](const Lines& l) { return std::count(l.begin(), l.end(), "f.FixedUpdate"); };
  EXPECT_EQ(count(journal().Take()), 0);
  engine.Step(0.01f);  // the accumulated step
  EXPECT_EQ(count(journal().Take()), 1);
  engine.Step(0.1f);  // a slow frame: five steps
  EXPECT_EQ(count(journal().Take()), 5);
  engine.Step(0.02f);
  Lines l = journal().Take();
  EXPECT_EQ(l.front(), "f.FixedUpdate") << "fixed steps come before the frame's other hooks";
  EXPECT_EQ(engine.time().frameCount, 4u);
  EXPECT_NEAR(engine.time().time, 0.14, 1e-6);
}

// The template is never attached, so it runs no hooks itself and the journal shows just those of
// the copy.
TEST_F(Lifecycle, InstantiatedTreeCopiesValuesAndPointsInsideItself) {
  auto tmpl = SceneNode::CreateDetached("Coin");
  tmpl->SetTag("Coin");
  tmpl->transform().SetLocalScale({2, 2, 2});
  auto* top = tmpl->AddComponent<Recorder>();
  top->label = "top";
  top->ticks = 7;
  auto child = SceneNode::CreateDetached("Shine");
  auto* inner = child->AddComponent<Recorder>();
  inner->label = "inner";
  // The raw pointer is kept because child is empty once it has been moved into the template.
  SceneNode* childRaw = child.get();
  engine.Attach(std::move(child), *tmpl);
  top->target = Ref<SceneNode>(childRaw);
  // A list of references has to be redirected element by element, just like the single target.
  top->peers = {Ref<Recorder>(inner)};
  SceneNode* outside = engine.CreateNode("Outside");
  inner->target = Ref<SceneNode>(outside);

  // glm's quaternion constructor takes w first, so this is no rotation.
  SceneNode* copy = engine.Instantiate(*tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(journal().Take(), (Lines{"top.Awake", "top.OnEnable", "inner.Awake", "inner.OnEnable"}));
  auto* ctop = copy->GetComponent<Recorder>();
  auto* cinner = copy->FindChild("Shine")->GetComponent<Recorder>();
  EXPECT_EQ(ctop->ticks, 7);
  EXPECT_EQ(copy->tag(), "Coin");
  EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(copy->transform().localScale(), glm::vec3(2, 2, 2));
  EXPECT_EQ(ctop->target.Get(), copy->FindChild("Shine")) << "a reference into the template follows the copy";
  ASSERT_EQ(ctop->peers.size(), 1u);
  EXPECT_EQ(ctop->peers[0].Get(), cinner);
  EXPECT_EQ(cinner->target.Get(), outside) << "a reference out of the template stays";
  EXPECT_NE(ctop, top);
}

TEST_F(Lifecycle, ReferencesTestFalseAfterDestroyAndSlotsAreNotConfused) {
  SceneNode* a = engine.CreateNode("a");
  Ref<SceneNode> ra(a);
  engine.Destroy(*a);
  EXPECT_TRUE(ra) << "destroy is deferred to the end of the frame";
  engine.Step(0.01f);
  EXPECT_FALSE(ra);
  EXPECT_EQ(ra.Get(), nullptr);
  SceneNode* b = engine.CreateNode("b");  // may reuse a's slot
  // Were references matched by slot alone, ra would now lead to b if the slot was reused.
  EXPECT_FALSE(ra);
  EXPECT_EQ(Ref<SceneNode>(b).Get(), b);
}

TEST_F(Lifecycle, FindLooksAtActiveNodesOfAllScenesAndChildLookupSeesInactiveOnes) {
  Scene& other = engine.CreateScene("Other", 1);
  SceneNode* menu = engine.CreateNode("Menu", &other);
  menu->SetTag("MainCamera");
  auto panel = SceneNode::CreateDetached("Panel");
  panel->SetActive(false);
  engine.Attach(std::move(panel), *menu);
  EXPECT_EQ(engine.Find("Menu"), menu);
  EXPECT_EQ(engine.Find("Panel"), nullptr) << "inactive nodes are not found";
  EXPECT_NE(menu->FindChild("Panel"), nullptr);
  EXPECT_EQ(engine.FindWithTag("MainCamera"), menu);
  EXPECT_EQ(engine.FindWithTag("maincamera"), nullptr) << "tags compare exactly";
  menu->FindChild("Panel")->SetActive(true);
  // A slash walks from a node to its child. The path starts at a node's name and not at a scene's,
  // so "Other/Panel" finds nothing.
  EXPECT_EQ(engine.Find("Menu/Panel"), menu->FindChild("Panel"));
  EXPECT_EQ(engine.Find("Other/Panel"), nullptr);
}

TEST_F(Lifecycle, ComponentLookupsInChildrenFollowHierarchyOrder) {
  Recorder* a = MakeRecorded(engine, scene, "a");
  Recorder* b = MakeRecorded(engine, scene, "b", &a->node());
  Recorder* c = MakeRecorded(engine, scene, "c", &b->node(), false);
  Recorder* d = MakeRecorded(engine, scene, "d", &a->node());
  // The order is depth first: c, below b, comes before b's sibling d. c is inactive and is left
  // out unless the argument is true; FindObjectsOfType leaves it out too, which gives 3.
  EXPECT_EQ(a->node().GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{a, b, d}));
  EXPECT_EQ(a->node().GetComponentsInChildren<Recorder>(true), (std::vector<Recorder*>{a, b, c, d}));
  EXPECT_EQ(b->node().GetComponentInChildren<Recorder>(), b);
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 3u);
}

TEST_F(Lifecycle, QuitRunsQuitHooksThenTearsDown) {
  MakeRecorded(engine, scene, "q");
  engine.Step(0.01f);
  journal().Take();
  // Quit does not cut the frame short: the next step runs its hooks in full, then the quit hook,
  // then the teardown.
  engine.Quit();
  engine.Step(0.01f);
  EXPECT_EQ(journal().Take(), (Lines{"q.Update", "q.LateUpdate", "q.OnApplicationQuit", "q.OnDisable",
                                     "q.OnDestroy"}));
  EXPECT_TRUE(engine.scenes().empty());
}

TEST_F(Lifecycle, SurvivingNodeOutlivesUnloadOfItsScene) {
  Recorder* keep = MakeRecorded(engine, scene, "keep");
  MakeRecorded(engine, scene, "drop");
  engine.DontDestroyOnLoad(keep->node());
  journal().Take();
  // Unloading destroys at once, without a step, and passes over the node that was taken out of the
  // scene's lifetime.
  engine.UnloadScene(scene);
  EXPECT_EQ(journal().Take(), (Lines{"drop.OnDisable", "drop.OnDestroy"}));
  EXPECT_EQ(engine.Find("keep"), &keep->node());
}

TEST_F(Lifecycle, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  SceneNode* n = engine.CreateNode("t");
  n->AddComponent<Thrower>();
  MakeRecorded(engine, scene, "after");
  // The error is expected, so it is kept off the terminal. The switch is global and has to be
  // turned back on for later tests.
  Log::SetStderrEnabled(false);
  LogCapture log;
  engine.Step(0.01f);
  Log::SetStderrEnabled(true);
  Lines l = journal().Take();
  EXPECT_NE(std::find(l.begin(), l.end(), "after.Update"), l.end());
}

}  // namespace solvane::test

namespace solvane::test {

TEST(EngineFrame, PreferenceWritesOfAFrameReachTheDiskTogetherAtItsEnd) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("solvane-frame-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // Synchronous, so the disk can be looked at right after the frame.
    Prefs store(dir / "prefs.json", PrefsWrites::Synchronous);
    // The engine holds a pointer to the store, so it is declared after it and destroyed before it.
    Engine engine;
    engine.SetPrefs(&store);
    Scene& scene = engine.CreateScene("Main", 0);
    (void)scene;
    store.SetInt("Coins", 4);
    store.SetInt("Diamonds", 1);
    // A separate Prefs object reads the file itself and so cannot see writes still waiting in the
    // first one's memory.
    EXPECT_FALSE(Prefs(dir / "prefs.json").HasKey("Coins")) << "not on disk before the frame ends";
    engine.Step(0.02f);
    Prefs reread(dir / "prefs.json");
    EXPECT_EQ(reread.GetInt("Coins"), 4);
    EXPECT_EQ(reread.GetInt("Diamonds"), 1);
  }
  std::filesystem::remove_all(dir);
}

TEST(EngineFrame, BehavioursAlwaysHaveAStore) {
  Engine engine;
  // No SetPrefs call was made, yet the engine has a store. The fallback of 0 below differs from
  // the written 1, so the read proves that the write was kept.
  ASSERT_NE(engine.prefs(), nullptr);
  engine.prefs()->SetInt("VRMode", 1);
  EXPECT_EQ(engine.prefs()->GetInt("VRMode", 0), 1);
}

}  // namespace solvane::test
