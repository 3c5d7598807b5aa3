#include "platform/ui/banner_clearance.h"

#include <algorithm>

#include "platform/ads/banner_view.h"
#include "platform/ads/network.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

SOLVANE_REGISTER(BannerClearance) {
  t.Field("coverage", &BannerClearance::coverage);
  t.Field("moveWhole", &BannerClearance::moveWhole);
}

void BannerClearance::Apply(float inset) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt || inset == inset_) return;
  // The top edge moves and the bottom edge stays: the height and the pivot's place change together.
  const float d = inset - inset_;
  if (moveWhole) {
    rt->anchoredPosition.y -= d;
  } else {
    rt->sizeDelta.y -= d;
    rt->anchoredPosition.y -= d * (1 - rt->pivot.y);
  }
  inset_ = inset;
}

void BannerClearance::LateUpdate() {
  const ads::Network* network = ads::Network::Current();
  const float scale = CanvasScaleOf(node());
  // The panel's own place: its rectangle with the present inset taken back.
  Rect own = ScreenRectOf(node());
  own.max.y += inset_ * scale;
  if (moveWhole) own.min.y += inset_ * scale;
  const Rect screen = ScreenRect();
  float needed = 0;
  // The stereo view shows each eye its banner beside the panel, not over it.
  if (network && own.width() > 0 && screen.width() > 0 && !CurrentGazePointer()) {
    for (const ads::BannerState& b : network->Banners()) {
      if (!b.onScreen()) continue;
      if (b.position != ads::AdPosition::Top && b.position != ads::AdPosition::TopLeft &&
          b.position != ads::AdPosition::TopRight)
        continue;
      const ads::ScreenRect r = ads::BannerScreenRect(b.size, b.position, screen.width(), screen.height());
      // Room beside the banner on a wide screen: the layout keeps its top free there.
      if (r.width <= coverage * screen.width()) continue;
      const float left = screen.min.x + r.x;
      if (std::min(left + r.width, own.max.x) <= std::max(left, own.min.x)) continue;
      const float bottom = screen.max.y - (r.y + r.height);  // y up
      needed = std::max(needed, ((moveWhole ? screen.max.y : own.max.y) - bottom) / scale);
    }
  }
  Apply(std::max(0.0f, needed));
}

}  // namespace solvane::ui
