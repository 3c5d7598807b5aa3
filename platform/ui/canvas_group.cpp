/*
 * Animates a group's alpha over time and answers what the groups above a node add up to. The three
 * queries share one walk from the node towards the root, and fadeSeconds_ above zero is what marks
 * a fade as running.
 */
#include "platform/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

namespace solvane::ui {

SOLVANE_REGISTER(CanvasGroup) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  t.Field("fadeInOnShow", &CanvasGroup::fadeInOnShow);
  t.Method("FadeTo", &CanvasGroup::FadeTo);
}

namespace {

// A value that is not finite counts as fully opaque.
float Alpha01(float a) { return std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0f; }

// Calls `fn` on each enabled group from the node up (one per node), stopping
// when `fn` says so or after a group that ignores its parents.
template <class F>
void ForEachGroup(const SceneNode& node, F&& fn) {
  for (const SceneNode* n = &node; n; n = n->parent()) {
    const CanvasGroup* g = n->GetComponent<CanvasGroup>();
    // A disabled group is skipped whole, so its ignoreParentGroups does not stop the walk either.
    if (!g || !g->enabled()) continue;
    if (!fn(*g) || g->ignoreParentGroups) return;
  }
}

}  // namespace

void CanvasGroup::FadeTo(float target, float seconds) {
  // Starts from the present alpha, so a new fade during a running one does not jump.
  fadeFrom_ = Alpha01(alpha);
  fadeTo_ = Alpha01(target);
  fadeElapsed_ = 0;
  fadeSeconds_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  if (fadeSeconds_ == 0) alpha = fadeTo_;
}

void CanvasGroup::OnEnable() {
  if (fadeInOnShow <= 0) return;
  // A panel hidden at 0.3 on its way to 1 fades in to 1 again, not to 0.3.
  const float target = isFading() ? fadeTo_ : Alpha01(alpha);
  alpha = 0;
  FadeTo(target, fadeInOnShow);
}

void CanvasGroup::Update() {
  if (!isFading()) return;
  fadeElapsed_ += Time().deltaTime;
  const float t = std::min(1.0f, fadeElapsed_ / fadeSeconds_);
  alpha = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
  // Ends the fade; until then alpha is overwritten on each Update.
  if (t >= 1) fadeSeconds_ = 0;
}

float GroupAlphaOf(const SceneNode& node) {
  float a = 1;
  ForEachGroup(node, [&](const CanvasGroup& g) {
    a *= Alpha01(g.alpha);
    return true;
  });
  return a;
}

bool GroupsAllowInteraction(const SceneNode& node) {
  bool ok = true;
  // The assignment is both the answer and the signal to go on, so the first locked group ends the
  // walk.
  ForEachGroup(node, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool GroupsBlockRaycasts(const SceneNode& node) {
  bool ok = true;
  ForEachGroup(node, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

}  // namespace solvane::ui
