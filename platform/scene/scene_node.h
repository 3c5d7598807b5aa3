#pragma once
// The scene object: name, tag, layer, active flag, a transform and an ordered
// list of components. A node owns its children and its components; its scene
// owns it (a node not yet placed in a scene is "detached": no hooks run).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/core/object.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace solvane {

class Scene;
class Engine;

class SceneNode : public Object {
 public:
  explicit SceneNode(std::string name = "Node");
  SceneNode(const SceneNode&) = delete;
  ~SceneNode() override;

  // A node that belongs to no scene yet; fill it in, then Engine::Attach it.
  static std::unique_ptr<SceneNode> CreateDetached(std::string name);

  const std::string& name() const { return name_; }
  void SetName(std::string name) {
    SOLVANE_MAIN_THREAD_ONLY("SetName");
    name_ = std::move(name);
  }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) {
    SOLVANE_MAIN_THREAD_ONLY("SetLayer");
    layer_ = layer;
  }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  SceneNode* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneNode>>& children() const { return children_; }
  // A direct child by name, inactive ones included; "a/b" walks down.
  SceneNode* FindChild(std::string_view name) const;
  // Moves this node under `parent` (null: to the root of its scene).
  void SetParent(SceneNode* parent, bool keepWorldPose = true);
  // Index among its siblings (or among its scene's roots).
  int siblingIndex() const;
  std::string path() const;  // "Root/Child/Node"

  // Components in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    SOLVANE_MAIN_THREAD_ONLY("GetComponent");
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  Component* GetComponent(const TypeInfo& type) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    SOLVANE_MAIN_THREAD_ONLY("GetComponents");
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first in hierarchy order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Visit(includeInactive, [&](const SceneNode& n) {
      if (!found) found = n.GetComponent<T>();
      return !found;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Visit(includeInactive, [&](const SceneNode& n) {
      for (T* t : n.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneNode* n = this; n; n = n->parent_)
      if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
  }

  // Depth first over this node and its descendants in hierarchy order; `fn`
  // returns false to stop. Inactive subtrees are skipped unless asked for.
  template <class F>
  bool Visit(bool includeInactive, F&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (auto& c : children_)
      if (!c->Visit(includeInactive, fn)) return false;
    return true;
  }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneIndex;
  std::unique_ptr<SceneNode> DetachFromOwner();
  // Places this node last among `list` (its new siblings or its scene's roots).
  void JoinSiblings(std::vector<std::unique_ptr<SceneNode>>& list, std::unique_ptr<SceneNode> self);
  void SetSceneRecursive(Scene* scene);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // only nodes in a scene are active in the hierarchy
  bool destroyQueued_ = false;
  bool indexed_ = false;  // in the engine's index: active in the hierarchy of a scene
  int tagSlot_ = -1;      // place in the index's bucket of its tag
  int siblingIndex_ = 0;  // place among its siblings (or its scene's roots), kept as they change
  Transform transform_;
  Scene* scene_ = nullptr;
  SceneNode* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneNode>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return node_ ? node_->GetComponent<T>() : nullptr;
}

// Shows or hides a linked node; nothing when the link is empty.
inline void SetActive(const Ref<SceneNode>& node, bool active) {
  if (SceneNode* n = node.Get()) n->SetActive(active);
}

// The T on a linked node, or null when the link is empty or the node has none.
template <class T>
T* ComponentOn(const Ref<SceneNode>& node) {
  SceneNode* n = node.Get();
  return n ? n->GetComponent<T>() : nullptr;
}

}  // namespace solvane
