#pragma once
// Keeps a panel clear of a banner ad at the top of the screen where there is
// no room beside it: while a banner on screen spans more than `coverage` of
// the screen's width above the panel, the panel's top edge moves down below
// the banner; when the banner goes (or leaves room beside it, as on a wide
// screen, where the hub's top bar keeps the middle free) the panel takes its
// own place again. A phone held upright has a screen about as wide as the
// banner, so its top bar would otherwise sit under the ad.

#include <glm/glm.hpp>

#include "platform/scene/engine.h"

namespace solvane::ads {

class BannerClearance : public Component {
  SOLVANE_COMPONENT(BannerClearance, Component)

  float coverage = 0.6f;  // share of the screen's width the banner must span
  // The whole rectangle moves down by the banner's height instead (a label
  // that sits under a panel's top bar follows the bar).
  bool moveWhole = false;

  // Canvas units the top edge (or the whole rectangle) is moved down by now (0: in its own place).
  float inset() const { return inset_; }

  void LateUpdate() override;
  void OnDisable() override { Apply(0); }

 private:
  void Apply(float inset);
  float inset_ = 0;
};

}  // namespace solvane::ads
