#include "platform/scene/engine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace solvane {

namespace {

enum List { kUpdate = 0, kFixed = 1, kLate = 2 };
constexpr uint32_t kListHook[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
constexpr const char* kListName[3] = {"Update", "FixedUpdate", "LateUpdate"};
// Hooks that create more work (a start that adds a component...) are followed
// this many rounds in one frame; anything beyond waits for the next frame.
constexpr int kMaxRounds = 64;
// Components made by start hooks start in the same frame, up to this many a
// frame; the rest start in later frames. A template whose start copies itself
// twice would otherwise double without end inside one frame.
constexpr int kMaxLateStarts = 2000;

// The nodes of a tree, counted up to `limit` + 1: a tree past the limit is not walked to its end.
int CountNodes(const SceneNode& node, int limit) {
  int n = 1;
  for (auto& c : node.children()) {
    if (n > limit) break;
    n += CountNodes(*c, limit - n);
  }
  return n;
}

void CollectSubtree(SceneNode& node, std::vector<SceneNode*>& out) {
  out.push_back(&node);
  for (auto& c : node.children()) CollectSubtree(*c, out);
}

}  // namespace

Engine::Engine() : ownPrefs_(std::make_unique<Prefs>()), prefs_(ownPrefs_.get()) { current_.Enter(this); }

void Engine::SetPrefs(Prefs* prefs) { prefs_ = prefs ? prefs : ownPrefs_.get(); }

Engine::~Engine() {
  // Tear down with destruction hooks but without quit hooks: an engine that
  // goes away without Shutdown was not quit by the player.
  shutDown_ = true;
  while (!scenes_.empty()) UnloadScene(*scenes_.back());
  if (persistent_) {
    for (auto& r : std::vector<SceneNode*>([&] {
           std::vector<SceneNode*> v;
           for (auto& n : persistent_->roots_) v.push_back(n.get());
           return v;
         }()))
      DestroyNow(*r);
  }
  persistent_ = nullptr;
  // After the scenes: their components' destruction hooks still reach the services.
  services_.clear();
  current_.Leave();
}

Engine& Engine::Current() { return *CurrentInstance<Engine>::Get(); }
Engine* Engine::CurrentOrNull() { return CurrentInstance<Engine>::Get(); }

// ---- frame ---------------------------------------------------------------------

void Engine::Step(float frameSeconds) {
  SOLVANE_MAIN_THREAD_ONLY("Step");
  if (frameSeconds < 0) frameSeconds = 0;
  float dt = std::min(frameSeconds, time_.maximumDeltaTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = frameSeconds;
  time_.unscaledTime += frameSeconds;
  const float scaled = dt * time_.timeScale;

  RunStage(Stage::Input);
  RunStage(Stage::Pose);

  const double frameEnd = time_.time + scaled;
  fixedAccumulator_ += scaled;
  // A tiny tolerance keeps a 0.02 s frame at exactly one 0.02 s step despite rounding.
  while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-6f && time_.fixedDeltaTime > 0) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    FixedStep();
  }
  time_.inFixedStep = false;
  time_.time = frameEnd;
  time_.deltaTime = scaled;

  RunStarts();
  RunHookList(kUpdate);
  routines_.Tick(time_.frameCount, time_.time, [this](ObjectId id) { return OwnerCanRun(id); });
  RunScheduledCalls();
  RunHookList(kLate);
  ProcessDestroys();
  RunStage(Stage::SceneLoading);
  prefs_->CommitFrame();
  RunStage(Stage::Commit);
  RunStage(Stage::Render);
  // Copies made between frames (commands, the front end) count towards the next one.
  instantiatedThisFrame_ = 0;
  if (quitRequested_) Shutdown();
}

void Engine::Advance(float seconds, float frameSeconds) {
  const double end = time_.time + seconds - 1e-6;
  while (time_.time < end && !shutDown_) Step(frameSeconds);
}

void Engine::FixedStep() {
  RunHookList(kFixed);
  RunStage(Stage::FixedStep);
}

Engine::SystemId Engine::AddSystem(Stage stage, std::string name, std::function<void()> run) {
  SystemId id = nextSystemId_++;
  systems_.push_back({id, stage, std::move(name), std::move(run)});
  return id;
}

void Engine::RemoveSystem(SystemId id) {
  for (auto& s : systems_)
    if (s.id == id) s.run = nullptr;
}

void Engine::RunStage(Stage stage) {
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (systems_[i].stage != stage || !systems_[i].run) continue;
    auto run = systems_[i].run;  // the system may add or remove systems
    try {
      run();
    } catch (const std::exception& e) {
      Log::Error("System '{}' failed: {}", systems_[i].name, e.what());
    }
  }
  std::erase_if(systems_, [](const System& s) { return !s.run; });
}

void Engine::Call(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", c.GetType().name, hookName, c.node().path(), e.what());
  } catch (...) {
    Log::Error("{}.{} on '{}' failed", c.GetType().name, hookName, c.node().path());
  }
}

void Engine::RunStarts() {
  // What the frame brought (loads, activations, copies made outside the start
  // hooks) starts in full; what start hooks made, in this frame or carried
  // over from an earlier one, starts up to kMaxLateStarts a frame.
  std::vector<Ref<Component>> fresh;
  fresh.swap(startQueue_);
  runningStarts_ = true;
  auto start = [this](const Ref<Component>& ref) {
    Component* c = ref.Get();
    if (!c) return;
    c->startQueued_ = false;
    if (c->started_ || !c->live_) return;
    c->started_ = true;
    Call(*c, &Component::Start, "Start");
    if (c->live_) AddToLists(*c);
  };
  for (const auto& ref : fresh) start(ref);
  int lateStarts = 0;
  for (int round = 0; round < kMaxRounds && !lateStartQueue_.empty(); ++round) {
    std::vector<Ref<Component>> queue;
    queue.swap(lateStartQueue_);
    for (size_t i = 0; i < queue.size(); ++i) {
      if (lateStarts >= kMaxLateStarts) {
        // The rest waits for the next frame, ahead of what it queued.
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(i));
        queue.insert(queue.end(), lateStartQueue_.begin(), lateStartQueue_.end());
        lateStartQueue_.swap(queue);
        runningStarts_ = false;
        return;
      }
      if (queue[i] && !queue[i]->started_ && queue[i]->live_) ++lateStarts;
      start(queue[i]);
    }
  }
  runningStarts_ = false;
}

void Engine::RunHookList(int list) {
  switch (list) {
    case kUpdate: return RunHooks<&Component::Update>(list);
    case kFixed: return RunHooks<&Component::FixedUpdate>(list);
    default: return RunHooks<&Component::LateUpdate>(list);
  }
}

// One loop per hook kind. While it runs the list does not move: components
// that join it wait in `joining_` until the loop is over (they run from the
// next frame), and those that leave become empty slots, closed up before the
// next loop over the list, in order.
template <void (Component::*Hook)()>
void Engine::RunHooks(int list) {
  auto& v = lists_[list];
  if (listsDirty_[list]) {
    size_t out = 0;
    for (Component* c : v) {
      if (!c) continue;
      c->slots_[list] = int(out);
      v[out++] = c;
    }
    v.resize(out);
    listsDirty_[list] = false;
  }
  running_ = list;
  Component* const* const items = v.data();
  const size_t n = v.size();
  size_t i = 0;
  // The handler only costs when something throws.
  while (i < n) {
    try {
      for (; i < n; ++i)
        if (Component* c = items[i]) (c->*Hook)();
    } catch (const std::exception& e) {
      ReportHookFailure(items[i], kListName[list], e.what());
      ++i;
    } catch (...) {
      ReportHookFailure(items[i], kListName[list], "unknown exception");
      ++i;
    }
  }
  running_ = -1;
  for (Component* c : joining_) {
    if (c) c->slots_[list] = int(v.size());
    else listsDirty_[list] = true;
    v.push_back(c);
  }
  joining_.clear();
}

void Engine::ReportHookFailure(Component* c, const char* hookName, const char* what) {
  if (c) Log::Error("{}.{} on '{}' failed: {}", c->GetType().name, hookName, c->node().path(), what);
}

void Engine::AddToLists(Component& c) {
  uint32_t hooks = c.GetType().hooks;
  for (int l = 0; l < 3; ++l) {
    if (!(hooks & kListHook[l]) || c.slots_[l] >= 0) continue;
    // Past the end of the list: a place among the joiners of the running loop.
    c.slots_[l] = int(lists_[l].size() + (l == running_ ? joining_.size() : 0));
    (l == running_ ? joining_ : lists_[l]).push_back(&c);
  }
}

void Engine::RemoveFromLists(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if (c.slots_[l] < 0) continue;
    const size_t slot = size_t(c.slots_[l]);
    if (slot < lists_[l].size()) lists_[l][slot] = nullptr;
    else joining_[slot - lists_[l].size()] = nullptr;
    c.slots_[l] = -1;
    listsDirty_[l] = true;
  }
}

// ---- lifecycle -------------------------------------------------------------------

void Engine::GoLive(Component& c) {
  c.live_ = true;
  Call(c, &Component::OnEnable, "OnEnable");
  if (!c.live_) return;
  if (!c.started_) {
    if (!c.startQueued_) {
      c.startQueued_ = true;
      (runningStarts_ ? lateStartQueue_ : startQueue_).push_back(Ref<Component>(&c));
    }
  } else {
    AddToLists(c);
  }
}

void Engine::GoDormant(Component& c) {
  c.live_ = false;
  RemoveFromLists(c);
  Call(c, &Component::OnDisable, "OnDisable");
}

void Engine::RefreshActive(SceneNode& root, bool parentActive) {
  std::vector<SceneNode*> subtree;
  CollectSubtree(root, subtree);
  std::vector<SceneNode*> activated, deactivated;
  // New states first, for the whole subtree, so hooks see a settled hierarchy.
  for (SceneNode* n : subtree) {
    bool pa = n == &root ? parentActive : n->parent()->activeInHierarchy_;
    bool now = n->scene_ && n->activeSelf_ && pa;
    if (now == n->activeInHierarchy_) continue;
    n->activeInHierarchy_ = now;
    (now ? activated : deactivated).push_back(n);
  }
  for (SceneNode* n : deactivated) {
    Ref<SceneNode> guard(n);
    for (size_t i = 0; guard && i < n->components_.size(); ++i) {
      Component& c = *n->components_[i];
      routines_.StopAll(c.id());
      if (c.live_) GoDormant(c);
    }
  }
  for (SceneNode* n : activated) {
    Ref<SceneNode> guard(n);
    for (size_t i = 0; guard && n->activeInHierarchy_ && i < n->components_.size(); ++i) {
      Component& c = *n->components_[i];
      if (c.destroyQueued_) continue;
      if (!c.awoken_) {
        c.awoken_ = true;
        Call(c, &Component::Awake, "Awake");
        if (!guard || !n->activeInHierarchy_) break;
      }
      if (c.enabled_ && !c.live_) GoLive(c);
    }
  }
}

void Engine::OnNodeActiveChanged(SceneNode& node) {
  bool parentActive = node.parent_ ? node.parent_->activeInHierarchy_ : node.scene_ != nullptr;
  RefreshActive(node, parentActive);
}

void Engine::OnComponentEnabledChanged(Component& c) {
  if (!c.node_ || !c.node_->activeInHierarchy_) return;
  if (c.enabled_ && !c.live_) {
    if (!c.awoken_) {
      c.awoken_ = true;
      Call(c, &Component::Awake, "Awake");
    }
    if (c.enabled_ && !c.live_) GoLive(c);
  } else if (!c.enabled_ && c.live_) {
    GoDormant(c);
  }
}

void Engine::OnComponentAdded(Component& c) {
  SceneNode& n = *c.node_;
  if (!n.activeInHierarchy_) return;
  Ref<Component> guard(&c);
  c.awoken_ = true;
  Call(c, &Component::Awake, "Awake");
  if (guard && c.enabled_ && !c.live_ && n.activeInHierarchy_) GoLive(c);
}

bool Engine::OwnerCanRun(ObjectId id) const {
  auto* c = dynamic_cast<Component*>(ObjectRegistry::Get(id));
  return c && !c->destroyQueued_ && c->node_ && c->node_->activeInHierarchy_;
}

// ---- scenes ----------------------------------------------------------------------

Scene& Engine::CreateScene(std::string name, int buildIndex) {
  SOLVANE_MAIN_THREAD_ONLY("CreateScene");
  scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
  instantiateStopped_ = false;  // the scenes changed: copies are made again
  Scene& s = *scenes_.back();
  if (!active_) active_ = &s;
  return s;
}

void Engine::UnloadScene(Scene& scene) {
  SOLVANE_MAIN_THREAD_ONLY("UnloadScene");
  if (&scene == persistent_) return;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  scene.loaded_ = false;
  while (!scene.roots_.empty()) DestroyNow(*scene.roots_.back());
  // The scene may have moved in the list while hooks ran.
  it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  std::unique_ptr<Scene> dead = std::move(*it);
  scenes_.erase(it);
  instantiateStopped_ = false;
  if (active_ == dead.get()) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

Scene* Engine::activeScene() const { return active_; }

void Engine::SetActiveScene(Scene* scene) {
  SOLVANE_MAIN_THREAD_ONLY("SetActiveScene");
  if (scene && scene != persistent_) active_ = scene;
}

Scene* Engine::FindScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene& Engine::persistentScene() {
  if (!persistent_) {
    persistentHolder_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_ = persistentHolder_.get();
  }
  return *persistent_;
}

void Engine::DontDestroyOnLoad(SceneNode& node) {
  SOLVANE_MAIN_THREAD_ONLY("DontDestroyOnLoad");
  SceneNode* root = &node;
  while (root->parent_) root = root->parent_;
  if (!root->scene_ || root->scene_ == persistent_) return;
  Scene& target = persistentScene();
  std::unique_ptr<SceneNode> owned = root->DetachFromOwner();
  owned->SetSceneRecursive(&target);
  target.roots_.push_back(std::move(owned));
}

SceneNode* Engine::Attach(std::unique_ptr<SceneNode> root, Scene& scene) {
  SOLVANE_MAIN_THREAD_ONLY("Attach");
  SceneNode* n = root.get();
  n->SetSceneRecursive(&scene);
  scene.roots_.push_back(std::move(root));
  RefreshActive(*n, true);
  return n;
}

SceneNode* Engine::Attach(std::unique_ptr<SceneNode> root, SceneNode& parent, bool keepWorldPose) {
  SOLVANE_MAIN_THREAD_ONLY("Attach");
  SceneNode* n = root.get();
  glm::vec3 p = n->transform_.localPosition();
  glm::quat q = n->transform_.localRotation();
  n->parent_ = &parent;
  parent.children_.push_back(std::move(root));
  n->SetSceneRecursive(parent.scene_);
  if (keepWorldPose) {
    n->transform_.SetPosition(p);
    n->transform_.SetRotation(q);
  }
  // Under a detached parent the tree stays detached: no hooks until it is attached.
  if (parent.scene_) RefreshActive(*n, parent.activeInHierarchy_);
  return n;
}

SceneNode* Engine::CreateNode(std::string name, Scene* scene) {
  SOLVANE_MAIN_THREAD_ONLY("CreateNode");
  Scene* s = scene ? scene : active_;
  if (!s) s = &CreateScene("Untitled");
  return Attach(SceneNode::CreateDetached(std::move(name)), *s);
}

namespace {

std::unique_ptr<SceneNode> CloneTree(const SceneNode& src, RefRemap& map,
                                     std::vector<Component*>& clones) {
  auto copy = SceneNode::CreateDetached(src.name());
  map[src.id()] = copy->id();
  copy->SetTag(src.tag());
  copy->SetLayer(src.layer());
  copy->SetActive(src.activeSelf());
  copy->transform().SetLocalPosition(src.transform().localPosition());
  copy->transform().SetLocalRotation(src.transform().localRotation());
  copy->transform().SetLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    std::unique_ptr<Component> cc = c->Clone();
    if (!cc) {
      Log::Error("Instantiate: component {} on '{}' cannot be copied", c->GetType().name, src.path());
      continue;
    }
    map[c->id()] = cc->id();
    clones.push_back(cc.get());
    copy->AddComponent(std::move(cc));
  }
  for (auto& child : src.children()) {
    auto cc = CloneTree(*child, map, clones);
    Engine::Current().Attach(std::move(cc), *copy);
  }
  return copy;
}

}  // namespace

std::unique_ptr<SceneNode> Engine::CloneDetached(const SceneNode& original) {
  SOLVANE_MAIN_THREAD_ONLY("Instantiate");
  RefRemap map;
  std::vector<Component*> clones;
  auto copy = CloneTree(original, map, clones);
  for (Component* c : clones)
    c->GetType().ForEachField([&](const FieldInfo& f) { f.remap(static_cast<void*>(c), map); });
  return copy;
}

// Counts how deep copies are made from inside the hooks of copies.
class Engine::InstantiateScope {
 public:
  explicit InstantiateScope(Engine& e) : e_(e) { ++e_.instantiateDepth_; }
  ~InstantiateScope() { --e_.instantiateDepth_; }
  // True (with one error line the first time) when `original` must not be
  // copied; otherwise its nodes are counted into the frame's budget.
  bool refused(const SceneNode& original) {
    if (e_.instantiateDepth_ > kMaxInstantiateDepth) {
      if (!e_.deepInstantiateReported_)
        Log::Error("Instantiate: copies of '{}' made while copies wake nest deeper than {}; not copied",
                   original.name(), kMaxInstantiateDepth);
      e_.deepInstantiateReported_ = true;
      return true;
    }
    if (e_.instantiateStopped_) return true;
    const int left = kMaxInstantiatedNodesPerFrame - e_.instantiatedThisFrame_;
    const int nodes = CountNodes(original, left);
    if (nodes > left) {
      e_.instantiateStopped_ = true;
      Log::Error(
          "Instantiate: a copy of '{}' would take one frame past {} copied nodes (templates that copy "
          "themselves); nothing more is copied until a scene is loaded or unloaded",
          original.name(), kMaxInstantiatedNodesPerFrame);
      return true;
    }
    e_.instantiatedThisFrame_ += nodes;
    return false;
  }

 private:
  Engine& e_;
};

SceneNode* Engine::Instantiate(const SceneNode& original, SceneNode* parent) {
  InstantiateScope scope(*this);
  if (scope.refused(original)) return nullptr;
  auto copy = CloneDetached(original);
  if (parent) return Attach(std::move(copy), *parent, false);
  Scene* s = active_ ? active_ : &CreateScene("Untitled");
  return Attach(std::move(copy), *s);
}

SceneNode* Engine::Instantiate(const SceneNode& original, const glm::vec3& position, const glm::quat& rotation,
                               SceneNode* parent) {
  InstantiateScope scope(*this);
  if (scope.refused(original)) return nullptr;
  auto copy = CloneDetached(original);
  copy->transform().SetLocalPosition(position);
  copy->transform().SetLocalRotation(rotation);
  if (parent) return Attach(std::move(copy), *parent, true);
  Scene* s = active_ ? active_ : &CreateScene("Untitled");
  return Attach(std::move(copy), *s);
}

// ---- destruction -------------------------------------------------------------------

void Engine::Destroy(SceneNode& node) {
  SOLVANE_MAIN_THREAD_ONLY("Destroy");
  if (node.destroyQueued_) return;
  node.destroyQueued_ = true;
  destroyNodes_.push_back(Ref<SceneNode>(&node));
}

void Engine::Destroy(Component& component) {
  SOLVANE_MAIN_THREAD_ONLY("Destroy");
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  destroyComponents_.push_back(Ref<Component>(&component));
}

void Engine::Destroy(SceneNode& node, float delay) {
  SOLVANE_MAIN_THREAD_ONLY("Destroy");
  if (delay <= 0) return Destroy(node);
  delayedDestroys_.push_back({Ref<SceneNode>(&node), time_.time + delay});
}

void Engine::ProcessDestroys() {
  for (auto& d : delayedDestroys_)
    if (d.due <= time_.time && d.node) Destroy(*d.node);
  std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return d.due <= time_.time || !d.node; });

  for (int round = 0; round < kMaxRounds && (!destroyNodes_.empty() || !destroyComponents_.empty()); ++round) {
    std::vector<Ref<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyNow(*c);
    std::vector<Ref<SceneNode>> nodes;
    nodes.swap(destroyNodes_);
    for (auto& r : nodes)
      if (SceneNode* n = r.Get()) DestroyNow(*n);
  }
}

void Engine::DestroyNow(Component& c) {
  Ref<Component> guard(&c);
  routines_.StopAll(c.id());
  ForgetCalls(c.id());
  if (c.live_) GoDormant(c);
  if (!guard) return;
  if (c.awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
  if (!guard) return;
  RemoveFromLists(c);
  auto& list = c.node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void Engine::DestroyNow(SceneNode& node) {
  Ref<SceneNode> guard(&node);
  node.destroyQueued_ = true;
  // Disable hooks first for everything that was live, then destruction hooks.
  if (node.activeInHierarchy_) {
    node.activeSelf_ = false;
    RefreshActive(node, false);
  }
  if (!guard) return;
  std::vector<SceneNode*> subtree;
  CollectSubtree(node, subtree);
  std::vector<Ref<Component>> comps;
  for (SceneNode* n : subtree)
    for (auto& c : n->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.Get();
    if (!c) continue;
    routines_.StopAll(c->id());
    ForgetCalls(c->id());
    RemoveFromLists(*c);
    if (c->awoken_ && !c->destroyQueued_) {
      c->destroyQueued_ = true;
      Call(*c, &Component::OnDestroy, "OnDestroy");
    }
  }
  if (!guard) return;
  std::unique_ptr<SceneNode> owned;
  if (node.parent_ || node.scene_) owned = node.DetachFromOwner();
  // `owned` frees the subtree here; detached roots are freed by their holder.
}

void Engine::Quit() { quitRequested_ = true; }

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  quitRequested_ = true;
  std::vector<Ref<Component>> all;
  ForEachNode(false, [&](SceneNode& n) {
    for (auto& c : n.components_)
      if (c->live_) all.emplace_back(c.get());
    return true;
  });
  for (auto& r : all)
    if (Component* c = r.Get()) Call(*c, &Component::OnApplicationQuit, "OnApplicationQuit");
  while (!scenes_.empty()) UnloadScene(*scenes_.back());
  if (persistent_)
    while (!persistent_->roots_.empty()) DestroyNow(*persistent_->roots_.back());
  prefs_->CommitFrame();
  RunStage(Stage::Commit);
}

// ---- lookups -------------------------------------------------------------------------

void Engine::ForEachNode(bool includeInactive, const std::function<bool(SceneNode&)>& fn) const {
  SOLVANE_MAIN_THREAD_ONLY("ForEachNode");
  auto visitScene = [&](const Scene& s) {
    for (size_t i = 0; i < s.roots_.size(); ++i) {
      bool more = s.roots_[i]->Visit(includeInactive, [&](const SceneNode& n) {
        return fn(const_cast<SceneNode&>(n));
      });
      if (!more) return false;
    }
    return true;
  };
  for (auto& s : scenes_)
    if (!visitScene(*s)) return;
  if (persistent_) visitScene(*persistent_);
}

SceneNode* Engine::Find(std::string_view nameOrPath) const {
  SOLVANE_MAIN_THREAD_ONLY("Find");
  bool rooted = !nameOrPath.empty() && nameOrPath.front() == '/';
  if (rooted) nameOrPath.remove_prefix(1);
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t slash = nameOrPath.find('/', start);
    parts.push_back(nameOrPath.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  SceneNode* found = nullptr;
  ForEachNode(false, [&](SceneNode& n) {
    const SceneNode* at = &n;
    for (size_t i = parts.size(); i-- > 0;) {
      if (!at || at->name() != parts[i]) return true;
      at = at->parent();
    }
    if (rooted && at) return true;
    found = &n;
    return false;
  });
  return found;
}

SceneNode* Engine::FindWithTag(std::string_view tag) const {
  SOLVANE_MAIN_THREAD_ONLY("FindWithTag");
  SceneNode* found = nullptr;
  ForEachNode(false, [&](SceneNode& n) {
    if (n.CompareTag(tag)) found = &n;
    return !found;
  });
  return found;
}

std::vector<SceneNode*> Engine::FindAllWithTag(std::string_view tag) const {
  SOLVANE_MAIN_THREAD_ONLY("FindAllWithTag");
  std::vector<SceneNode*> out;
  ForEachNode(false, [&](SceneNode& n) {
    if (n.CompareTag(tag)) out.push_back(&n);
    return true;
  });
  return out;
}

// ---- calls by name -------------------------------------------------------------------

bool Engine::CallMethod(Component& target, std::string_view method, const Arg& arg) {
  SOLVANE_MAIN_THREAD_ONLY("CallMethod");
  const MethodInfo* m = target.GetType().FindMethod(method);
  if (!m) {
    Log::Error("{} on '{}' has no operation '{}'", target.GetType().name, target.node().path(), method);
    return false;
  }
  if (!m->invoke) {
    Log::Error("{}.{} takes {} arguments, not one", target.GetType().name, method, m->args.size());
    return false;
  }
  auto converted = ConvertArg(arg, m->arg);
  if (!converted) {
    Log::Error("{}.{} takes {}, not '{}'", target.GetType().name, method, ArgKindName(m->arg), ArgToString(arg));
    return false;
  }
  try {
    m->invoke(target, *converted);
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", target.GetType().name, method, target.node().path(), e.what());
  }
  return true;
}

bool Engine::CallMethod(Component& target, std::string_view method, const std::vector<Arg>& args) {
  const MethodInfo* m = target.GetType().FindMethod(method);
  if (!m) {
    Log::Error("{} on '{}' has no operation '{}'", target.GetType().name, target.node().path(), method);
    return false;
  }
  if (args.size() != m->args.size()) {
    Log::Error("{}.{} takes {} arguments, not {}", target.GetType().name, method, m->args.size(),
               args.size());
    return false;
  }
  std::vector<Arg> converted;
  for (size_t i = 0; i < args.size(); ++i) {
    auto c = ConvertArg(args[i], m->args[i]);
    if (!c) {
      Log::Error("{}.{} takes {} as argument {}, not '{}'", target.GetType().name, method,
                 ArgKindName(m->args[i]), i + 1, ArgToString(args[i]));
      return false;
    }
    converted.push_back(std::move(*c));
  }
  try {
    m->invokeWith(target, converted);
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", target.GetType().name, method, target.node().path(), e.what());
  }
  return true;
}

void Engine::ScheduleCall(Component& owner, std::string_view method, float delay, float interval) {
  SOLVANE_MAIN_THREAD_ONLY("ScheduleCall");
  const MethodInfo* m = owner.GetType().FindMethod(method);
  if (!m || !m->args.empty()) {
    Log::Error("Trying to Invoke method: {}.{} couldn't be called.", owner.GetType().name, method);
    return;
  }
  calls_.push_back({owner.id(), std::string(method), time_.time + std::max(0.0f, delay), interval,
                    nextCallOrder_++});
  ++liveCallsByOwner_[owner.id()];
}

void Engine::MarkCancelled(ScheduledCall& call) {
  if (call.cancelled) return;
  call.cancelled = true;
  auto it = liveCallsByOwner_.find(call.owner);
  if (it != liveCallsByOwner_.end() && --it->second == 0) liveCallsByOwner_.erase(it);
}

void Engine::CancelCalls(ObjectId owner, std::string_view method) {
  SOLVANE_MAIN_THREAD_ONLY("CancelCalls");
  if (!liveCallsByOwner_.contains(owner)) return;
  for (auto& c : calls_)
    if (c.owner == owner && (method.empty() || c.method == method)) MarkCancelled(c);
}

// A destroyed owner's calls are never made: the owner is gone when they come
// due, and they are dropped then. Only the count goes now, so that destroying
// many components costs no search through the calls of all the others.
void Engine::ForgetCalls(ObjectId owner) { liveCallsByOwner_.erase(owner); }

bool Engine::IsCallScheduled(ObjectId owner, std::string_view method) const {
  if (!liveCallsByOwner_.contains(owner)) return false;
  for (auto& c : calls_)
    if (!c.cancelled && c.owner == owner && (method.empty() || c.method == method)) return true;
  return false;
}

void Engine::RunScheduledCalls() {
  const double now = time_.time + 1e-6;
  const size_t n = calls_.size();
  std::vector<size_t> due;
  for (size_t i = 0; i < n; ++i)
    if (!calls_[i].cancelled && calls_[i].due <= now) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].order < calls_[b].order;
  });
  for (size_t i : due) {
    // A long frame owes a repeating call several times; each is made.
    for (int guard = 0; guard < 100000 && !calls_[i].cancelled && calls_[i].due <= now; ++guard) {
      auto* owner = dynamic_cast<Component*>(ObjectRegistry::Get(calls_[i].owner));
      if (!owner || owner->destroyQueued_) {
        MarkCancelled(calls_[i]);
        break;
      }
      if (calls_[i].interval > 0) calls_[i].due += calls_[i].interval;
      else MarkCancelled(calls_[i]);
      std::string method = calls_[i].method;
      CallMethod(*owner, method);
    }
  }
  std::erase_if(calls_, [](const ScheduledCall& c) { return c.cancelled; });
}

}  // namespace solvane
