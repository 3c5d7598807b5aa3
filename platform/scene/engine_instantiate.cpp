// Copies of trees: detached clones with their references remapped, and the
// guards on copies made by copies (how deep, and how many nodes a frame).

#include <memory>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

// The nodes of a tree, counted up to `limit` + 1: a tree past the limit is not walked to its end.
int CountNodes(const SceneNode& node, int limit) {
  int n = 1;
  for (auto& c : node.children()) {
    if (n > limit) break;
    n += CountNodes(*c, limit - n);
  }
  return n;
}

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

}  // namespace solvane
