#pragma once
// A link to the component of a node that implements an interface `I`: how a
// lower game layer reaches a higher one that it must not include (the hub
// asking the ad controller for an interstitial). The lower layer declares `I`,
// a plain abstract class that names itself for error lines:
//
//   struct InterstitialAds {
//     static constexpr const char* kLinkName = "InterstitialAds";
//     virtual void ShowInterstitialAd() = 0;
//   };
//
// and the higher layer's component derives from it. A scene file writes the
// link as a node reference ({"node": PATH}); a node with no component that
// implements `I` is a load error naming the path and the interface, so a
// misspelt link fails when the scene loads, not when the call is made.

#include <fmt/format.h>

#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

namespace solvane {

template <class I>
class Link {
 public:
  Link() = default;
  // The component must implement I (null when it does not).
  explicit Link(Component* component) : ref_(component && dynamic_cast<I*>(component) ? component : nullptr) {}

  // The first component of `node` that implements I; an empty link when none does.
  static Link On(const SceneNode* node) {
    if (node)
      for (Component* c : node->GetComponents<Component>())
        if (dynamic_cast<I*>(c)) return Link(c);
    return {};
  }
  // The first one on an active node of the loaded scenes.
  static Link Find() {
    I* found = Engine::Current().FindObjectOfType<I>();
    return Link(dynamic_cast<Component*>(found));
  }

  I* Get() const {
    Component* c = ref_.Get();
    return c ? dynamic_cast<I*>(c) : nullptr;
  }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  const Ref<Component>& ref() const { return ref_; }
  void Reset() { ref_.Reset(); }

 private:
  template <class, class>
  friend struct FieldCodec;
  Ref<Component> ref_;
};

template <class I>
struct FieldCodec<Link<I>> {
  static bool Read(const Json& j, Link<I>& out, FieldContext& ctx) {
    out.Reset();
    if (j.is_null()) return true;
    // A node reference: the loader reports a missing node or a stray entry.
    const auto* node = dynamic_cast<const SceneNode*>(ctx.ResolveReference(j, nullptr));
    if (!node) return false;
    out = Link<I>::On(node);
    if (out) return true;
    ctx.Error(fmt::format("node '{}' has no component implementing {}", node->name(), I::kLinkName));
    return false;
  }
  static Json Write(const Link<I>& link) { return FieldCodec<Ref<Component>>::Write(link.ref_); }
  static void Remap(Link<I>& link, const RefRemap& map) { FieldCodec<Ref<Component>>::Remap(link.ref_, map); }
};

}  // namespace solvane
