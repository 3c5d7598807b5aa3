/*
 * Edits the node tree and tells the engine about it. A placed node is owned by one list, its
 * parent's children or its scene's roots, and siblingIndex_ is its position there; DetachFromOwner
 * and JoinSiblings change list and index together, so a move is that pair in that order. SetParent
 * checks first, then moves, then restores the pose, and calls the engine last, when the tree is
 * whole again. Changes on a node without a scene are stored with no engine call.
 */
#include "platform/scene/scene_node.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace solvane {

SceneNode::SceneNode(std::string name) : name_(std::move(name)), transform_(*this) {
  SOLVANE_MAIN_THREAD_ONLY("CreateNode");
}

SceneNode::~SceneNode() {
  // Components go before children so that a component's destructor still sees
  // a whole node; neither runs hooks here (the engine ran them before).
  components_.clear();
  children_.clear();
}

std::unique_ptr<SceneNode> SceneNode::CreateDetached(std::string name) {
  return std::make_unique<SceneNode>(std::move(name));
}

void SceneNode::SetActive(bool active) {
  SOLVANE_MAIN_THREAD_ONLY("SetActive");
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (scene_)
    if (Engine* e = Engine::CurrentOrNull()) e->OnNodeActiveChanged(*this);
}

void SceneNode::SetTag(std::string tag) {
  SOLVANE_MAIN_THREAD_ONLY("SetTag");
  if (tag == tag_) return;
  // The old tag goes along because the index keeps a bucket per tag, and tag_ no longer names the
  // bucket to leave.
  std::string old = std::exchange(tag_, std::move(tag));
  if (indexed_)
    if (Engine* e = Engine::CurrentOrNull()) e->OnNodeRetagged(*this, old);
}

SceneNode* SceneNode::FindChild(std::string_view name) const {
  SOLVANE_MAIN_THREAD_ONLY("FindChild");
  size_t slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  for (auto& c : children_) {
    if (c->name_ != head) continue;
    if (slash == std::string_view::npos) return c.get();
    // A miss below this child does not end the search: with two children named "a" where only the
    // second holds "b", "a/b" is found through the second.
    if (SceneNode* deeper = c->FindChild(name.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

int SceneNode::siblingIndex() const { return parent_ || scene_ ? siblingIndex_ : 0; }

std::string SceneNode::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

std::unique_ptr<SceneNode> SceneNode::DetachFromOwner() {
  // Needs a parent or a scene, since a detached root has no list to leave; SetParent turns those
  // away before calling.
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  const auto at = list.begin() + siblingIndex_;
  std::unique_ptr<SceneNode> self = std::move(*at);
  // The later siblings move up one place: short-lived nodes (a bullet, an
  // effect) were added last, so this is short where it happens most.
  for (auto it = list.erase(at); it != list.end(); ++it) --(*it)->siblingIndex_;
  parent_ = nullptr;
  return self;
}

void SceneNode::JoinSiblings(std::vector<std::unique_ptr<SceneNode>>& list, std::unique_ptr<SceneNode> self) {
  siblingIndex_ = int(list.size());
  list.push_back(std::move(self));
}

void SceneNode::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void SceneNode::SetParent(SceneNode* parent, bool keepWorldPose) {
  SOLVANE_MAIN_THREAD_ONLY("SetParent");
  if (parent == parent_) return;
  if (!parent_ && !scene_) {
    Log::Error("SetParent: '{}' is a detached root; attach it through the engine", name_);
    return;
  }
  // Starting at the new parent itself also catches a node being put under itself; a cycle would
  // make path() and the recursive walks endless.
  for (SceneNode* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("SetParent: '{}' cannot become a child of its own descendant '{}'", name_, parent->name_);
      return;
    }
  }
  if (parent && !parent->scene_) {
    Log::Error("SetParent: the new parent '{}' of '{}' is not in a scene", parent->name_, name_);
    return;
  }
  // Read before the move, while the old parents still define the world pose.
  glm::vec3 worldPos = transform_.position();
  glm::quat worldRot = transform_.rotation();
  glm::vec3 worldScale = transform_.lossyScale();

  Scene* scene = scene_;
  std::unique_ptr<SceneNode> self = DetachFromOwner();
  if (parent) {
    parent_ = parent;
    JoinSiblings(parent->children_, std::move(self));
    SetSceneRecursive(parent->scene_);
  } else {
    JoinSiblings(scene->roots_, std::move(self));
  }
  if (keepWorldPose) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
    glm::vec3 ps = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1);
    // Local scale is world scale over the parent's: 6 under a parent of 2 becomes 3. An axis where
    // the parent is 0 cannot be divided, so it takes the world value.
    transform_.SetLocalScale(glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
  }
  transform_.NotifyHierarchyChanged();
  if (Engine* e = Engine::CurrentOrNull()) {
    e->OnNodeMoved(*this);
    // The new parent may be hidden where the old one was shown, or the reverse, so the state in
    // the hierarchy can change though activeSelf_ did not.
    e->OnNodeActiveChanged(*this);
  }
}

Component* SceneNode::AddComponent(std::unique_ptr<Component> component) {
  SOLVANE_MAIN_THREAD_ONLY("AddComponent");
  if (!component) return nullptr;
  Component* c = component.get();
  c->node_ = this;
  components_.push_back(std::move(component));
  if (scene_)
    if (Engine* e = Engine::CurrentOrNull()) e->OnComponentAdded(*c);
  return c;
}

Component* SceneNode::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Error("AddComponent: '{}' cannot be created", type.name);
    return nullptr;
  }
  return AddComponent(type.create());
}

Component* SceneNode::GetComponent(const TypeInfo& type) const {
  SOLVANE_MAIN_THREAD_ONLY("GetComponent");
  for (auto& c : components_)
    if (c->GetType().IsA(type)) return c.get();
  return nullptr;
}

}  // namespace solvane
