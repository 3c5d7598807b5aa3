// The engine's index of active nodes (by tag, components by type) against a
// walk of the scenes, through every kind of change a scene goes through; and
// the world poses a transform keeps, against poses composed from scratch.

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/scene/engine.h"

namespace solvane::test {

namespace {

// World::Fill puts one of these on each node it sets up. A lookup by this type must also return
// the subclasses below, while a lookup by a subclass must leave plain probes out.
class IndexProbe : public Behaviour {
  SOLVANE_COMPONENT(IndexProbe, Behaviour)
};
SOLVANE_REGISTER(IndexProbe) {}

class IndexSubProbe : public IndexProbe {
  SOLVANE_COMPONENT(IndexSubProbe, IndexProbe)
};
SOLVANE_REGISTER(IndexSubProbe) {}

// Names no type of its own: lookups by it must still find only its objects.
class UnregisteredProbe : public IndexProbe {};

class IndexOther : public Component {
  SOLVANE_COMPONENT(IndexOther, Component)
};
SOLVANE_REGISTER(IndexOther) {}

// The tags that the World and the mutations give out. A mutation that brings in a new tag needs it
// added here, or lookups by that tag go unchecked.
const char* const kTags[] = {"A", "B", "MainCamera", "Untagged"};

// What a walk of every active node finds, in its order: the lookups' meaning.
template <class T>
std::vector<T*> WalkOfType(const Engine& e) {
  std::vector<T*> out;
  e.ForEachNode(false, [&](SceneNode& n) {
    // The cast keeps subclasses, and a node adds one entry per matching component. In a fresh
    // World twelve nodes are active, each with an IndexProbe; c0 and c3 add an IndexSubProbe and
    // c2 an UnregisteredProbe, so the walk for IndexProbe gives 15 entries.
    for (auto& c : n.components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return true;
  });
  return out;
}

std::vector<SceneNode*> WalkWithTag(const Engine& e, std::string_view tag) {
  std::vector<SceneNode*> out;
  e.ForEachNode(false, [&](SceneNode& n) {
    if (n.CompareTag(tag)) out.push_back(&n);
    return true;
  });
  return out;
}

// Comparing whole vectors checks order and duplicates as well as membership. The single lookup
// must give the front of the same list, or null when the walk finds nothing.
template <class T>
void ExpectSameAsWalk(const Engine& e, const char* what) {
  const std::vector<T*> walk = WalkOfType<T>(e);
  EXPECT_EQ(e.FindObjectsOfType<T>(), walk) << what;
  EXPECT_EQ(e.FindObjectOfType<T>(), walk.empty() ? nullptr : walk.front()) << what;
}

void ExpectIndexMatchesWalk(const Engine& e) {
  for (const char* tag : kTags) {
    const std::vector<SceneNode*> walk = WalkWithTag(e, tag);
    EXPECT_EQ(e.FindAllWithTag(tag), walk) << "tag " << tag;
    EXPECT_EQ(e.FindWithTag(tag), walk.empty() ? nullptr : walk.front()) << "tag " << tag;
  }
  ExpectSameAsWalk<IndexProbe>(e, "IndexProbe and its subtypes");
  ExpectSameAsWalk<IndexSubProbe>(e, "IndexSubProbe");
  ExpectSameAsWalk<UnregisteredProbe>(e, "a class without a type of its own");
  ExpectSameAsWalk<IndexOther>(e, "IndexOther");
  ExpectSameAsWalk<Camera>(e, "Camera");
  ExpectSameAsWalk<Component>(e, "every component");
  // The lookups could agree with the walk while stale entries stay behind them, so the total is
  // compared too.
  EXPECT_EQ(e.index().ComponentCount(), WalkOfType<Component>(e).size()) << "nothing inactive stays indexed";
  // The main camera: the first enabled camera on the first tagged node that has one.
  Camera* main = nullptr;
  // The loop runs on past the first match, but `!main` keeps the earliest. A tagged node without a
  // camera, or with a disabled one, is passed over.
  for (SceneNode* n : WalkWithTag(e, "MainCamera")) {
    for (auto& c : n->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled() && !main) main = cam;
  }
  EXPECT_EQ(Camera::main(), main);
}

// Two scenes of tagged nodes with probes and cameras, some hidden.
struct World {
  // Declared first because the scenes are made from it, and so destroyed last, after the Refs in
  // `nodes`.
  Engine engine;
  Scene& first = engine.CreateScene("First", 0);
  Scene& second = engine.CreateScene("Second", 1);
  std::vector<Ref<SceneNode>> nodes;

  // Roots r0 to r3 go to First, r4 and r5 to Second, tagged B and A in turn; each has a child of
  // the same number, c0 to c5, tagged A. Hiding r4 takes c4 out of the walk too. The mutations
  // rely on these names and places.
  World() {
    for (int i = 0; i < 6; ++i) {
      SceneNode* root = Make("r" + std::to_string(i), i % 2 ? "A" : "B", i < 4 ? first : second);
      SceneNode* child = Make("c" + std::to_string(i), "A", *root);
      if (i % 3 == 0) child->AddComponent<IndexSubProbe>();
      if (i == 2) child->AddComponent<UnregisteredProbe>();
      if (i == 4) root->SetActive(false);
    }
    // Two main cameras: the earlier one in the hierarchy is the main one.
    Make("eye2", "MainCamera", second)->AddComponent<Camera>();
    Make("eye1", "MainCamera", *N("r1"))->AddComponent<Camera>();
    engine.Step(0.01f);
  }
  SceneNode* Make(const std::string& name, const std::string& tag, Scene& s) {
    return Fill(engine.CreateNode(name, &s), tag);
  }
  SceneNode* Make(const std::string& name, const std::string& tag, SceneNode& parent) {
    // The node is attached before Fill runs, so its tag and components reach the index as changes
    // to a node already in a scene.
    return Fill(engine.Attach(SceneNode::CreateDetached(name), parent), tag);
  }
  SceneNode* Fill(SceneNode* n, const std::string& tag) {
    n->SetTag(tag);
    n->AddComponent<IndexProbe>();
    n->AddComponent<IndexOther>();
    nodes.emplace_back(n);
    return n;
  }
  // The node made under that name while it lives (changes in turn destroy some).
  SceneNode* N(std::string_view name) {
    for (const Ref<SceneNode>& r : nodes)
      if (SceneNode* n = r.Get(); n && n->name() == name) return n;
    return nullptr;
  }
  // Runs `fn` on the named nodes when they all live.
  template <class F>
  void With(std::initializer_list<std::string_view> names, F&& fn) {
    // Nodes reach `fn` in the order of `names`, so n[0] is the first name. If one of them is gone,
    // `fn` is not called and nothing changes, so names given here must match those the World
    // makes.
    std::vector<SceneNode*> found;
    for (std::string_view name : names)
      if (SceneNode* n = N(name)) found.push_back(n);
    if (found.size() == names.size()) fn(found);
  }
};

struct Mutation {
  const char* name;
  std::function<void(World&)> apply;
};

// The order matters to the test that applies these in turn, as each starts from what the earlier
// ones left. Unloading First has to stay last, because it ends the scene that `w.first` refers to.
const std::vector<Mutation>& Mutations() {
  static const std::vector<Mutation> all = {
      {"add a root", [](World& w) { w.Make("late", "A", w.first)->AddComponent<IndexSubProbe>(); }},
      {"attach a tree under an early node",
       [](World& w) {
         // Tags and components are set while the tree belongs to no scene, and the leaf joins the
         // tree before the tree joins r0. The last Attach therefore brings two nodes into the
         // index at once, ahead of r1 although they were made later.
         auto tree = SceneNode::CreateDetached("tree");
         tree->SetTag("B");
         tree->AddComponent<IndexSubProbe>();
         auto leaf = SceneNode::CreateDetached("leaf");
         leaf->AddComponent<Camera>();
         leaf->SetTag("MainCamera");
         w.engine.Attach(std::move(leaf), *tree);
         w.engine.Attach(std::move(tree), *w.N("r0"));
       }},
      {"disable a camera",
       [](World& w) {
         // `n` is an auto parameter, so its type is dependent and the member template call needs
         // the `template` keyword.
         w.With({"eye1"}, [](auto n) { n[0]->template GetComponent<Camera>()->SetEnabled(false); });
       }},
      {"destroy a node with children",
       [](World& w) {
         w.With({"r1"}, [&](auto n) { w.engine.Destroy(*n[0]); });
         w.engine.Step(0.01f);
       }},
      {"hide a parent", [](World& w) { w.With({"r3"}, [](auto n) { n[0]->SetActive(false); }); }},
      {"show a hidden parent", [](World& w) { w.With({"r4"}, [](auto n) { n[0]->SetActive(true); }); }},
      {"re-tag", [](World& w) { w.With({"c0"}, [](auto n) { n[0]->SetTag("B"); }); }},
      {"re-tag to untagged and back",
       [](World& w) {
         w.With({"r2", "c5"}, [](auto n) {
           n[0]->SetTag("Untagged");
           n[1]->SetTag("Untagged");
           n[1]->SetTag("MainCamera");
         });
       }},
      {"re-tag a hidden node, then show it",
       [](World& w) {
         w.With({"c4", "r4"}, [](auto n) {
           // r4 starts hidden in a fresh World, but an earlier mutation may have shown it, so it
           // is hidden again. The tag and camera then arrive while c4 is inactive, and showing r4
           // has to bring both into the index.
           n[1]->SetActive(false);
           n[0]->SetTag("MainCamera");
           n[0]->template AddComponent<Camera>();
           n[1]->SetActive(true);
         });
       }},
      {"reparent under a hidden parent",
       [](World& w) {
         w.With({"r0", "r4"}, [](auto n) {
           // Hidden first because an earlier mutation may have shown r4; r0's tree then has to
           // leave the index through the move itself.
           n[1]->SetActive(false);
           n[0]->SetParent(n[1]);
         });
       }},
      {"reparent a late tree under the first root",
       [](World& w) {
         w.With({"r5", "c0"}, [](auto n) { n[0]->SetParent(n[1]); });
       }},
      {"move a node to another scene's node",
       [](World& w) {
         w.With({"c2", "r5"}, [](auto n) { n[0]->SetParent(n[1]); });
       }},
      {"reparent to the root of its scene",
       [](World& w) { w.With({"c3"}, [](auto n) { n[0]->SetParent(nullptr); }); }},
      {"remove a component",
       [](World& w) {
         w.With({"c3"}, [&](auto n) { w.engine.Destroy(*n[0]->template GetComponent<IndexSubProbe>()); });
         w.With({"eye2"}, [&](auto n) { w.engine.Destroy(*n[0]->template GetComponent<Camera>()); });
         w.engine.Step(0.01f);
       }},
      {"add components to a shown and to a hidden node",
       [](World& w) {
         w.With({"r2", "c4"}, [](auto n) {
           n[0]->template AddComponent<IndexSubProbe>();
           n[1]->template AddComponent<IndexSubProbe>();
         });
       }},
      {"keep a tree over loads",
       [](World& w) { w.With({"c0"}, [&](auto n) { w.engine.DontDestroyOnLoad(*n[0]); }); }},
      {"a new scene after the others",
       [](World& w) { w.Make("third", "A", w.engine.CreateScene("Third", 2))->AddComponent<Camera>(); }},
      {"many come and go",
       [](World& w) {
         std::vector<SceneNode*> made;
         for (int i = 0; i < 100; ++i) made.push_back(w.Make("m" + std::to_string(i), "A", w.second));
         // Indices divisible by 3 are destroyed (34 nodes) and those with remainder 1 are hidden
         // below (33 nodes), which leaves 33 shown. The two sets do not overlap, so the loop after
         // the Step touches no destroyed node.
         for (int i = 0; i < 100; i += 3) w.engine.Destroy(*made[size_t(i)]);
         w.engine.Step(0.01f);
         for (int i = 1; i < 100; i += 3) made[size_t(i)]->SetActive(false);
       }},
      {"unload a scene", [](World& w) { w.engine.UnloadScene(w.first); }},
  };
  return all;
}

}  // namespace

// A fresh World for each mutation shows which one breaks the index by itself. The comparison runs
// before the change, right after it and again after a Step, so the index has to be right both
// before and after the frame's own work.
TEST(SceneIndex, LookupsMatchAWalkAfterEachChange) {
  for (const Mutation& m : Mutations()) {
    SCOPED_TRACE(m.name);
    World w;
    ExpectIndexMatchesWalk(w.engine);
    m.apply(w);
    ExpectIndexMatchesWalk(w.engine);
    w.engine.Step(0.01f);
    ExpectIndexMatchesWalk(w.engine);
  }
}

TEST(SceneIndex, LookupsMatchAWalkThroughAllChangesInTurn) {
  World w;
  for (const Mutation& m : Mutations()) {
    SCOPED_TRACE(m.name);
    m.apply(w);
    ExpectIndexMatchesWalk(w.engine);
  }
}

TEST(SceneIndex, TheEarlierOfTwoTaggedCamerasIsMainAndAMoveChangesWhich) {
  World w;
  Camera* nested = w.N("eye1")->GetComponent<Camera>();
  Camera* later = w.N("eye2")->GetComponent<Camera>();
  EXPECT_EQ(Camera::main(), nested) << "under r1 of the first scene: before anything of the second";
  // Takes eye2 from a root of Second to a child of r0, ahead of the camera nested under r1. Both
  // cameras stay enabled, so place alone decides.
  w.N("eye2")->SetParent(w.N("r0"));
  EXPECT_EQ(Camera::main(), later) << "now under the first root";
}

// ---- world poses kept by transforms -------------------------------------------------------

namespace {

// Uses local values alone, up through the parents, so a stale kept pose cannot leak into the
// expected one. Scale applies first, then rotation, then translation. With top at (1, 0, 0) scaled
// by (2, 3, 4), mid at (0, 2, 0) and leaf at (0, 0, 3), the leaf ends at (1, 6, 12).
glm::mat4 ComposedWorld(const SceneNode& n) {
  const Transform& t = n.transform();
  const glm::mat4 local = glm::translate(glm::mat4(1), t.localPosition()) *
                          glm::mat4_cast(t.localRotation()) * glm::scale(glm::mat4(1), t.localScale());
  return n.parent() ? ComposedWorld(*n.parent()) * local : local;
}

void ExpectPoseComposed(const SceneNode& n) {
  const glm::mat4 want = ComposedWorld(n);
  const glm::mat4 got = n.transform().localToWorldMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(got[c][r], want[c][r], 1e-4f) << n.path() << " [" << c << "][" << r << "]";
  // position() is checked apart from the matrix. glm indexes columns first, so want[3] holds the
  // translation.
  const glm::vec3 p = n.transform().position();
  EXPECT_NEAR(p.x, want[3].x, 1e-4f) << n.path();
  EXPECT_NEAR(p.y, want[3].y, 1e-4f) << n.path();
  EXPECT_NEAR(p.z, want[3].z, 1e-4f) << n.path();
}

}  // namespace

TEST(TransformPoses, KeptPosesFollowEveryChangeAboveThem) {
  struct Case {
    const char* name;
    std::function<void(SceneNode& top, SceneNode& mid, SceneNode& leaf, SceneNode& other, Engine& e)> change;
  };
  const Case cases[] = {
      {"the top moves",
       [](SceneNode& top, SceneNode&, SceneNode&, SceneNode&, Engine&) {
         top.transform().SetLocalPosition({5, 0, 0});
       }},
      {"the middle turns",
       [](SceneNode&, SceneNode& mid, SceneNode&, SceneNode&, Engine&) {
         mid.transform().SetLocalEulerAngles({0, 90, 0});
       }},
      {"the top scales",
       [](SceneNode& top, SceneNode&, SceneNode&, SceneNode&, Engine&) {
         top.transform().SetLocalScale({2, 3, 4});
       }},
      {"the leaf is set in world space",
       [](SceneNode&, SceneNode&, SceneNode& leaf, SceneNode&, Engine&) {
         leaf.transform().SetPosition({1, 2, 3});
       }},
      {"the middle changes parent", [](SceneNode&, SceneNode& mid, SceneNode&, SceneNode& other,
                                       Engine&) { mid.SetParent(&other, false); }},
      {"the middle changes parent keeping its pose",
       [](SceneNode&, SceneNode& mid, SceneNode&, SceneNode& other, Engine&) {
         mid.SetParent(&other, true);
       }},
      {"a moved detached tree is attached under the leaf",
       [](SceneNode&, SceneNode&, SceneNode& leaf, SceneNode&, Engine& e) {
         auto tree = SceneNode::CreateDetached("tree");
         auto sub = SceneNode::CreateDetached("sub");
         sub->transform().SetLocalPosition({0, 1, 0});
         SceneNode* s = e.Attach(std::move(sub), *tree);
         ExpectPoseComposed(*s);  // kept while detached
         // The check above has just read sub at (0, 1, 0). Under a leaf standing at (1, 2, 3) it
         // must come out at (1, 3, 3), so the pose kept while detached may not outlive the attach.
         e.Attach(std::move(tree), leaf);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Scene& s = e.CreateScene("Poses", 0);
    SceneNode* top = e.CreateNode("top", &s);
    SceneNode* other = e.CreateNode("other", &s);
    other->transform().SetLocalPosition({0, 0, 7});
    other->transform().SetLocalEulerAngles({30, 0, 0});
    SceneNode* mid = e.Attach(SceneNode::CreateDetached("mid"), *top);
    SceneNode* leaf = e.Attach(SceneNode::CreateDetached("leaf"), *mid);
    top->transform().SetLocalPosition({1, 0, 0});
    mid->transform().SetLocalPosition({0, 2, 0});
    leaf->transform().SetLocalPosition({0, 0, 3});
    // Read once, so every pose is kept before the change.
    for (SceneNode* n : {top, mid, leaf, other}) ExpectPoseComposed(*n);
    c.change(*top, *mid, *leaf, *other, e);
    // Walks the engine instead of the four pointers, so nodes that the change added are checked as
    // well.
    e.ForEachNode(false, [](SceneNode& n) {
      ExpectPoseComposed(n);
      return true;
    });
  }
}

}  // namespace solvane::test
