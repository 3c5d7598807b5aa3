// The loaded scenes, the persistent one, attaching trees to them, and finding
// nodes in them.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/scene/engine.h"

namespace solvane {

// ---- scenes ----------------------------------------------------------------------

Scene& Engine::CreateScene(std::string name, int buildIndex) {
  SOLVANE_MAIN_THREAD_ONLY("CreateScene");
  // Scenes are held by pointer, so the returned reference stays valid when the list grows.
  scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
  instantiateStopped_ = false;  // the scenes changed: copies are made again
  Scene& s = *scenes_.back();
  if (!active_) active_ = &s;
  return s;
}

void Engine::UnloadScene(Scene& scene) {
  SOLVANE_MAIN_THREAD_ONLY("UnloadScene");
  // The persistent scene is never unloaded, and a scene not in the list is ignored.
  if (&scene == persistent_) return;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  // Marked before any hook runs. The loop then takes the last root until none is left, so roots
  // that hooks add to this scene meanwhile are destroyed as well.
  scene.loaded_ = false;
  while (!scene.roots_.empty()) DestroyNow(*scene.roots_.back());
  // The scene may have moved in the list while hooks ran.
  it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  // Kept alive until the end of the function, because its address is still needed to tell whether
  // the active scene was the one unloaded. If so, the first remaining scene takes over, or none.
  std::unique_ptr<Scene> dead = std::move(*it);
  scenes_.erase(it);
  instantiateStopped_ = false;
  if (active_ == dead.get()) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

Scene* Engine::activeScene() const { return active_; }

void Engine::SetActiveScene(Scene* scene) {
  SOLVANE_MAIN_THREAD_ONLY("SetActiveScene");
  // Null and the persistent scene are ignored, so new nodes do not land in the persistent scene by
  // default.
  if (scene && scene != persistent_) active_ = scene;
}

Scene* Engine::FindScene(std::string_view name) const {
  // With equal names the scene created first wins. The persistent scene is not in this list and is
  // not found.
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene& Engine::persistentScene() {
  // Made on first use and held apart from scenes_, which keeps it out of reach of UnloadScene.
  if (!persistent_) {
    persistentHolder_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_ = persistentHolder_.get();
  }
  return *persistent_;
}

void Engine::DontDestroyOnLoad(SceneNode& node) {
  SOLVANE_MAIN_THREAD_ONLY("DontDestroyOnLoad");
  // The whole tree moves, even when a node deep inside it is passed.
  SceneNode* root = &node;
  while (root->parent_) root = root->parent_;
  if (!root->scene_ || root->scene_ == persistent_) return;
  Scene& target = persistentScene();
  // Ownership passes through `owned` into the target's roots, while `root` keeps pointing at the
  // same node. RefreshActive is not called, so the move itself runs no enable or disable hooks.
  std::unique_ptr<SceneNode> owned = root->DetachFromOwner();
  owned->SetSceneRecursive(&target);
  root->JoinSiblings(target.roots_, std::move(owned));
  OnNodeMoved(*root);
}

SceneNode* Engine::Attach(std::unique_ptr<SceneNode> root, Scene& scene) {
  SOLVANE_MAIN_THREAD_ONLY("Attach");
  SceneNode* n = root.get();
  // The scene must be set before RefreshActive, which treats a node without one as inactive.
  n->SetSceneRecursive(&scene);
  n->JoinSiblings(scene.roots_, std::move(root));
  RefreshActive(*n, true);
  return n;
}

SceneNode* Engine::Attach(std::unique_ptr<SceneNode> root, SceneNode& parent, bool keepWorldPose) {
  SOLVANE_MAIN_THREAD_ONLY("Attach");
  SceneNode* n = root.get();
  // Read before the parent is set, while the local pose of the detached root is also its world
  // pose. With keepWorldPose, position 5 on an axis under an unrotated, unscaled parent at 2 ends
  // as local 3. The scale is not part of this and stays local.
  glm::vec3 p = n->transform_.localPosition();
  glm::quat q = n->transform_.localRotation();
  n->parent_ = &parent;
  n->JoinSiblings(parent.children_, std::move(root));
  n->transform_.ForgetWorld();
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
  // Reached only when no scene is active, so CreateScene also makes the new one active.
  if (!s) s = &CreateScene("Untitled");
  return Attach(SceneNode::CreateDetached(std::move(name)), *s);
}

// ---- lookups -------------------------------------------------------------------------

void Engine::ForEachNode(bool includeInactive, const std::function<bool(SceneNode&)>& fn) const {
  SOLVANE_MAIN_THREAD_ONLY("ForEachNode");
  auto visitScene = [&](const Scene& s) {
    // Walked by index with the size read again each turn, so `fn` may add roots.
    for (size_t i = 0; i < s.roots_.size(); ++i) {
      bool more = s.roots_[i]->Visit(includeInactive, [&](const SceneNode& n) {
        return fn(const_cast<SceneNode&>(n));
      });
      // False from `fn` ends the whole search, not just this scene.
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
  // "Menu/Play" gives the parts "Menu" and "Play"; a name without a slash gives one part.
  for (size_t start = 0;;) {
    size_t slash = nameOrPath.find('/', start);
    parts.push_back(nameOrPath.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  SceneNode* found = nullptr;
  ForEachNode(false, [&](SceneNode& n) {
    const SceneNode* at = &n;
    // Compared from the last part upwards: for "Menu/Play" the node must be named Play and its
    // parent Menu. Without a leading slash, Menu may sit at any depth; with one, nothing may be
    // left above it.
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
  // The index answers for real tags; kUntagged needs a walk over the active nodes.
  if (tag != SceneIndex::kUntagged) {
    const auto& nodes = index_.WithTag(tag);
    return nodes.empty() ? nullptr : nodes.front();
  }
  SceneNode* found = nullptr;
  ForEachNode(false, [&](SceneNode& n) {
    if (n.CompareTag(tag)) found = &n;
    return !found;
  });
  return found;
}

std::vector<SceneNode*> Engine::FindAllWithTag(std::string_view tag) const {
  SOLVANE_MAIN_THREAD_ONLY("FindAllWithTag");
  // Returned by value, so the caller's list does not change when nodes are retagged or destroyed
  // later.
  if (tag != SceneIndex::kUntagged) return index_.WithTag(tag);
  std::vector<SceneNode*> out;
  ForEachNode(false, [&](SceneNode& n) {
    if (n.CompareTag(tag)) out.push_back(&n);
    return true;
  });
  return out;
}

}  // namespace solvane
