#pragma once
// What the lookups of active nodes ask for, kept as the scenes change, so that
// a frame's lookups cost what they find and not what the scenes hold: active
// nodes by tag, components on active nodes by their type. The engine tells it
// of every change (a node coming into or going out of the active hierarchy, a
// component added or destroyed, a tag set, a subtree moved); it answers in
// hierarchy order, the order a walk of the scenes would find them in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/reflection.h"

namespace solvane {

class Component;
class Engine;
class SceneNode;

class SceneIndex {
 public:
  explicit SceneIndex(const Engine& engine) : engine_(engine) {}
  SceneIndex(const SceneIndex&) = delete;

  // Tags no lookup goes by are left out: every node starts with this one.
  static constexpr std::string_view kUntagged = "Untagged";

  // ---- changes --------------------------------------------------------------------
  // The node became active in the hierarchy: its tag and its components go in.
  void AddNode(SceneNode& node);
  // The node stopped being active (or is going away): out with all of it.
  void RemoveNode(SceneNode& node);
  // A component was added to, or is leaving, an indexed node.
  void AddComponent(Component& component);
  void RemoveComponent(Component& component);
  // An indexed node's tag is now `node.tag()`; it was `oldTag`.
  void Retag(SceneNode& node, std::string_view oldTag);
  // The subtree of `node` moved in the hierarchy (a new parent, another scene).
  void Moved(SceneNode& node);

  // ---- lookups (active nodes only) ------------------------------------------------------
  // Active nodes with `tag`, in hierarchy order; empty for "Untagged" (not indexed).
  const std::vector<SceneNode*>& WithTag(std::string_view tag) const;
  // Components on active nodes whose type is `type` or derives from it and that
  // pass `accept`, in hierarchy order (a node's own in their order on it).
  using Filter = bool (*)(const Component*);
  std::vector<Component*> OfType(const TypeInfo& type, Filter accept) const;
  Component* FirstOfType(const TypeInfo& type, Filter accept) const;

  // Counts for tests: members of the tag bucket / of all type buckets.
  size_t TagCount(std::string_view tag) const;
  size_t ComponentCount() const;

 private:
  template <class T>
  struct Bucket {
    std::vector<T*> items;  // null where a member left; closed up before a lookup
    size_t holes = 0;
    bool sorted = true;
  };
  using NodeBucket = Bucket<SceneNode>;
  using ComponentBucket = Bucket<Component>;
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // The type buckets a lookup by one type reads: that type's and its subtypes'.
  struct Matches {
    size_t bucketsSeen = 0;  // recomputed when a new type got a bucket
    std::vector<ComponentBucket*> buckets;
  };

  static int& SlotOf(SceneNode& node);
  static int& SlotOf(Component& component);
  template <class T>
  static void Put(Bucket<T>& bucket, T& item);
  template <class T>
  static void Take(Bucket<T>& bucket, T& item);
  template <class T>
  static void Compact(Bucket<T>& bucket);

  // Hierarchy order: the scene's place, then sibling places from the root down.
  using OrderKey = std::vector<int>;
  void KeyOf(const SceneNode& node, OrderKey& key) const;
  void KeyOf(const Component& component, OrderKey& key) const;
  template <class T>
  void Settle(Bucket<T>& bucket) const;
  const std::vector<ComponentBucket*>& MatchesOf(const TypeInfo& type) const;
  NodeBucket* TagBucket(std::string_view tag) const;

  const Engine& engine_;
  // Lookups settle the buckets (close holes, sort): the order is theirs to keep.
  mutable std::unordered_map<std::string, NodeBucket, StringHash, std::equal_to<>> tags_;
  mutable std::unordered_map<const TypeInfo*, ComponentBucket> types_;
  mutable std::unordered_map<const TypeInfo*, Matches> matches_;
};

}  // namespace solvane
