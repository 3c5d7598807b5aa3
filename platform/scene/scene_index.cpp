/*
 * Keeps active nodes in buckets by tag and components in buckets by exact type, and puts off
 * ordering until a lookup needs it. Changes append members, leave null holes or clear a bucket's
 * sorted flag; Settle closes the holes and sorts by hierarchy position before a lookup reads the
 * members. Each member stores its slot in its bucket, negative when it is in none, so removal
 * needs no search, but code that shifts items must rewrite their slots.
 */
#include "platform/scene/scene_index.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/scene/engine.h"

namespace solvane {

int& SceneIndex::SlotOf(SceneNode& node) { return node.tagSlot_; }
int& SceneIndex::SlotOf(Component& component) { return component.indexSlot_; }

template <class T>
void SceneIndex::Put(Bucket<T>& bucket, T& item) {
  // A new member goes last; it is in order only if it comes after all the others,
  // which a lookup finds out when it sorts.
  if (!bucket.items.empty()) bucket.sorted = false;
  SlotOf(item) = int(bucket.items.size());
  bucket.items.push_back(&item);
}

template <class T>
void SceneIndex::Take(Bucket<T>& bucket, T& item) {
  int& slot = SlotOf(item);
  if (slot < 0) return;
  if (size_t(slot) < bucket.items.size() && bucket.items[size_t(slot)] == &item) {
    // Leaving a hole instead of erasing keeps the slots of all later members valid.
    bucket.items[size_t(slot)] = nullptr;
    ++bucket.holes;
  }
  slot = -1;
  // Closed up once half is holes, so a bucket nobody looks up stays the size of its members.
  if (bucket.holes > 16 && bucket.holes * 2 > bucket.items.size()) Compact(bucket);
}

// Keeps the members' order, so a sorted bucket stays sorted. Take calls it when more than 16 holes
// make up over half the items: 17 holes in 33 items qualify, 17 in 34 do not.
template <class T>
void SceneIndex::Compact(Bucket<T>& bucket) {
  std::erase(bucket.items, nullptr);
  bucket.holes = 0;
  for (size_t i = 0; i < bucket.items.size(); ++i) SlotOf(*bucket.items[i]) = int(i);
}

// ---- changes ------------------------------------------------------------------------

void SceneIndex::AddNode(SceneNode& node) {
  if (node.indexed_) return;
  node.indexed_ = true;
  if (node.tag_ != kUntagged) Put(tags_[node.tag_], node);
  for (auto& c : node.components_) AddComponent(*c);
}

// The node's tag_ must still be the one it was indexed under, because the bucket is found through
// it.
void SceneIndex::RemoveNode(SceneNode& node) {
  if (!node.indexed_) return;
  node.indexed_ = false;
  if (node.tagSlot_ >= 0)
    if (NodeBucket* b = TagBucket(node.tag_)) Take(*b, node);
  node.tagSlot_ = -1;
  for (auto& c : node.components_) RemoveComponent(*c);
}

void SceneIndex::AddComponent(Component& component) {
  if (component.indexSlot_ >= 0) return;
  // The bucket is that of the exact type; MatchesOf gathers the subtypes when a lookup asks for a
  // base.
  Put(types_[&component.GetType()], component);
}

void SceneIndex::RemoveComponent(Component& component) {
  if (component.indexSlot_ < 0) return;
  auto it = types_.find(&component.GetType());
  if (it != types_.end()) Take(it->second, component);
  component.indexSlot_ = -1;
}

// Runs after the tag has changed: node.tag_ already names the new bucket, so the old one can be
// found only through oldTag.
void SceneIndex::Retag(SceneNode& node, std::string_view oldTag) {
  if (!node.indexed_) return;
  if (node.tagSlot_ >= 0)
    if (NodeBucket* b = TagBucket(oldTag)) Take(*b, node);
  node.tagSlot_ = -1;
  if (node.tag_ != kUntagged) Put(tags_[node.tag_], node);
}

// Clears flags instead of placing members anew, so several moves between two lookups cost a bucket
// one sort.
void SceneIndex::Moved(SceneNode& node) {
  // Only what is indexed can be out of order; inactive parts are not indexed.
  node.Visit(false, [&](const SceneNode& n) {
    if (n.tagSlot_ >= 0)
      if (NodeBucket* b = TagBucket(n.tag_)) b->sorted = false;
    for (auto& c : n.components_) {
      if (c->indexSlot_ < 0) continue;
      auto it = types_.find(&c->GetType());
      if (it != types_.end()) it->second.sorted = false;
    }
    return true;
  });
}

// ---- order -----------------------------------------------------------------------------

void SceneIndex::KeyOf(const SceneNode& node, OrderKey& key) const {
  // Built from the node upwards, then reversed. The third child of the first root in the second
  // scene collects [3, 1, 1] and ends as [1, 1, 3]. A parent's key is a prefix of its children's
  // keys, so the parent sorts first.
  key.clear();
  // Places from 1, so that 0 can mark "the node's own" below.
  for (const SceneNode* n = &node; n; n = n->parent_) key.push_back(n->siblingIndex_ + 1);
  // The loaded scenes in their order, the persistent one after them all.
  const auto& scenes = engine_.scenes();
  int rank = int(scenes.size());
  for (size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].get() == node.scene_) rank = int(i);
  key.push_back(rank);
  std::reverse(key.begin(), key.end());
}

void SceneIndex::KeyOf(const Component& component, OrderKey& key) const {
  // For the node with key [1, 1, 3], its third component gets [1, 1, 3, 0, 2]. The first component
  // of its first child gets [1, 1, 3, 1, 0, 0], which sorts later because 1 follows 0.
  KeyOf(*component.node_, key);
  // A node's components come before anything of its children's.
  key.push_back(0);
  const auto& list = component.node_->components_;
  int at = 0;
  while (size_t(at) < list.size() && list[size_t(at)].get() != &component) ++at;
  key.push_back(at);
}

template <class T>
void SceneIndex::Settle(Bucket<T>& bucket) const {
  auto& items = bucket.items;
  // Must come before the keys are built, since KeyOf would be handed a null item for each hole.
  if (bucket.holes) Compact(bucket);
  if (bucket.sorted) return;
  // Each key is built once up front, as making one walks up the parents. The sort then moves
  // indices, which keeps keys and items paired.
  std::vector<OrderKey> keys(items.size());
  for (size_t i = 0; i < items.size(); ++i) KeyOf(*items[i], keys[i]);
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<T*> sorted(items.size());
  for (size_t i = 0; i < order.size(); ++i) {
    sorted[i] = items[order[i]];
    SlotOf(*sorted[i]) = int(i);
  }
  items.swap(sorted);
  bucket.sorted = true;
}

// ---- lookups --------------------------------------------------------------------------------

SceneIndex::NodeBucket* SceneIndex::TagBucket(std::string_view tag) const {
  // Unlike operator[], find makes no bucket for a tag that was never used.
  auto it = tags_.find(tag);
  return it == tags_.end() ? nullptr : &it->second;
}

// Hands out the live bucket, not a copy, so a loop over it must not add, remove or retag nodes of
// this tag.
const std::vector<SceneNode*>& SceneIndex::WithTag(std::string_view tag) const {
  static const std::vector<SceneNode*> kNone;
  NodeBucket* b = TagBucket(tag);
  if (!b) return kNone;
  Settle(*b);
  return b->items;
}

const std::vector<SceneIndex::ComponentBucket*>& SceneIndex::MatchesOf(const TypeInfo& type) const {
  // A new entry has seen 0 buckets, so its first lookup fills it unless types_ is empty as well.
  // After that an equal count means that no type has been added.
  Matches& m = matches_[&type];
  if (m.bucketsSeen != types_.size()) {
    // Buckets stay once made, and the map keeps its elements in place.
    m.buckets.clear();
    for (auto& [t, bucket] : types_)
      if (t->IsA(type)) m.buckets.push_back(&bucket);
    m.bucketsSeen = types_.size();
  }
  return m.buckets;
}

std::vector<Component*> SceneIndex::OfType(const TypeInfo& type, Filter accept) const {
  std::vector<Component*> out;
  int filled = 0;  // buckets that gave something: more than one needs a merge
  for (ComponentBucket* b : MatchesOf(type)) {
    Settle(*b);
    const size_t before = out.size();
    for (Component* c : b->items)
      if (accept(c)) out.push_back(c);
    if (out.size() > before) ++filled;
  }
  if (filled > 1) {
    // Each bucket is in order only within itself, so a subtype's component may belong between two
    // of the base type's; sorting by full keys interleaves them.
    std::vector<std::pair<OrderKey, Component*>> keyed(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
      KeyOf(*out[i], keyed[i].first);
      keyed[i].second = out[i];
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
  }
  return out;
}

// Compares one candidate from each bucket instead of collecting and sorting them all as OfType
// does; null when nothing is accepted.
Component* SceneIndex::FirstOfType(const TypeInfo& type, Filter accept) const {
  Component* best = nullptr;
  OrderKey bestKey, key;
  for (ComponentBucket* b : MatchesOf(type)) {
    Settle(*b);
    for (Component* c : b->items) {
      if (!accept(c)) continue;
      if (!best) {
        best = c;
        KeyOf(*c, bestKey);
      } else {
        KeyOf(*c, key);
        if (key < bestKey) {
          best = c;
          // Swapping avoids a copy, and the old contents left in `key` do no harm because KeyOf
          // clears it first.
          bestKey.swap(key);
        }
      }
      break;  // the bucket's first accepted one is its earliest
    }
  }
  return best;
}

// Going through WithTag closes the holes first, so the size counts members only.
size_t SceneIndex::TagCount(std::string_view tag) const { return WithTag(tag).size(); }

size_t SceneIndex::ComponentCount() const {
  size_t n = 0;
  // Buckets that no lookup has settled may still hold nulls, hence the subtraction.
  for (auto& [t, bucket] : types_) n += bucket.items.size() - bucket.holes;
  return n;
}

}  // namespace solvane
