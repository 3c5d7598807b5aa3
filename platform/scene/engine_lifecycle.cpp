// Activation (awake, enable and disable hooks as nodes and components come and
// go) and destruction, deferred and at once.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/scene/engine.h"
#include "platform/scene/engine_internal.h"

namespace solvane {

namespace {

void CollectSubtree(SceneNode& node, std::vector<SceneNode*>& out) {
  // Parents come before their children here, and RefreshActive depends on that order.
  out.push_back(&node);
  for (auto& c : node.children()) CollectSubtree(*c, out);
}

}  // namespace

// ---- lifecycle -------------------------------------------------------------------

void Engine::GoLive(Component& c) {
  // Set before the hook, so an OnEnable that disables its own component reaches GoDormant, and the
  // check below then keeps it out of the queues and lists.
  c.live_ = true;
  Call(c, &Component::OnEnable, "OnEnable");
  if (!c.live_) return;
  // A component joins the lists here only once it has started; until then it waits in a start
  // queue. startQueued_ keeps one that is switched off and on before its start from being queued
  // twice. While runningStarts_ is set, new entries go to lateStartQueue_ and startQueue_ stays as
  // it is.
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
  // Cleared before OnDisable runs, so a nested change made by the hook finds the component already
  // dormant and does not disable it twice.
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
    // Only the root takes its parent's state from the argument. Every other node reads its
    // parent's flag, which this loop has already updated: with the root hidden, a child with
    // activeSelf_ set still gets false.
    bool pa = n == &root ? parentActive : n->parent()->activeInHierarchy_;
    bool now = n->scene_ && n->activeSelf_ && pa;
    if (now == n->activeInHierarchy_) continue;
    n->activeInHierarchy_ = now;
    if (now)
      index_.AddNode(*n);
    else
      index_.RemoveNode(*n);
    (now ? activated : deactivated).push_back(n);
  }
  for (SceneNode* n : deactivated) {
    // A hook may free this node or change its component list. The guard turns empty in the first
    // case, and the index loop reads the size again each turn for the second.
    Ref<SceneNode> guard(n);
    for (size_t i = 0; guard && i < n->components_.size(); ++i) {
      Component& c = *n->components_[i];
      // Routines stop for disabled components too, since OwnerCanRun looks at the node and not at
      // enabled_.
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
        // Set before the call, so Awake runs once even if it leads back here.
        c.awoken_ = true;
        Call(c, &Component::Awake, "Awake");
        // Awake may have freed or hidden the node. Components not reached yet are woken when it is
        // next activated.
        if (!guard || !n->activeInHierarchy_) break;
      }
      // Tested after Awake, which may have switched the component off or already brought it live.
      if (c.enabled_ && !c.live_) GoLive(c);
    }
  }
}

void Engine::OnNodeActiveChanged(SceneNode& node) {
  // A node without a parent counts as having an active one when it is in a scene; a detached root
  // does not.
  bool parentActive = node.parent_ ? node.parent_->activeInHierarchy_ : node.scene_ != nullptr;
  RefreshActive(node, parentActive);
}

void Engine::OnComponentEnabledChanged(Component& c) {
  // On a hidden node only the flag changes; RefreshActive reads it when the node is shown.
  if (!c.node_ || !c.node_->activeInHierarchy_) return;
  if (c.enabled_ && !c.live_) {
    // Happens when one component's Awake enables a sibling that RefreshActive has not reached yet:
    // the sibling wakes here, and the loop then finds awoken_ set.
    if (!c.awoken_) {
      c.awoken_ = true;
      Call(c, &Component::Awake, "Awake");
    }
    if (c.enabled_ && !c.live_) GoLive(c);
  } else if (!c.enabled_ && c.live_) {
    GoDormant(c);
  }
}

void Engine::OnNodeRetagged(SceneNode& node, std::string_view oldTag) { index_.Retag(node, oldTag); }

void Engine::OnNodeMoved(SceneNode& node) { index_.Moved(node); }

void Engine::OnComponentAdded(Component& c) {
  SceneNode& n = *c.node_;
  // Awake waits until RefreshActive first activates the node.
  if (!n.activeInHierarchy_) return;
  index_.AddComponent(c);
  Ref<Component> guard(&c);
  c.awoken_ = true;
  Call(c, &Component::Awake, "Awake");
  if (guard && c.enabled_ && !c.live_ && n.activeInHierarchy_) GoLive(c);
}

bool Engine::OwnerCanRun(ObjectId id) const {
  auto* c = dynamic_cast<Component*>(ObjectRegistry::Get(id));
  return c && !c->destroyQueued_ && c->node_ && c->node_->activeInHierarchy_;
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
  // A delayed node is not marked as queued, so it runs normally until it is due. At time 10 a
  // delay of 2.5 gives 12.5, and the first ProcessDestroys at or after that time takes it.
  if (delay <= 0) return Destroy(node);
  delayedDestroys_.push_back({Ref<SceneNode>(&node), time_.time + delay});
}

void Engine::ProcessDestroys() {
  if (delayedDestroys_.empty() && destroyNodes_.empty() && destroyComponents_.empty()) return;
  for (auto& d : delayedDestroys_)
    if (d.due <= time_.time && d.node) Destroy(*d.node);
  std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return d.due <= time_.time || !d.node; });

  // Hooks may queue more destruction. Each round swaps the queues into local lists, so new entries
  // land in the next round, and what is left after kMaxRounds stays queued for the next call.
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
  // Repeated because OnDestroy may have put the component back in the lists.
  RemoveFromLists(c);
  index_.RemoveComponent(c);
  auto& list = c.node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  // The list owns the component, so this frees it; c must not be used afterwards.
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
  // Held as Refs because one component's OnDestroy may free another before its turn.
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
  // A hook may have shown part of the tree again: nothing freed stays indexed.
  subtree.clear();
  CollectSubtree(node, subtree);
  for (SceneNode* n : subtree) index_.RemoveNode(*n);
  std::unique_ptr<SceneNode> owned;
  if (node.parent_ || node.scene_) owned = node.DetachFromOwner();
  // `owned` frees the subtree here; detached roots are freed by their holder.
}

}  // namespace solvane
