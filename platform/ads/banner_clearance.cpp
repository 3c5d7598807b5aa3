#include "platform/ads/banner_clearance.h"

#include <algorithm>

#include "platform/ads/banner_view.h"
#include "platform/ads/network.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"

namespace solvane::ads {

SOLVANE_REGISTER(BannerClearance) {
  t.Field("coverage", &BannerClearance::coverage);
  t.Field("moveWhole", &BannerClearance::moveWhole);
}

void BannerClearance::Apply(float inset) {
  auto* rt = GetComponent<ui::RectTransform>();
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
  const Network* network = Network::Current();
  const float scale = ui::CanvasScaleOf(node());
  // The panel's own place: its rectangle with the present inset taken back.
  ui::Rect own = ui::ScreenRectOf(node());
  own.max.y += inset_ * scale;
  if (moveWhole) own.min.y += inset_ * scale;
  const ui::Rect screen = ui::ScreenRect();
  float needed = 0;
  // The stereo view shows each eye its banner beside the panel, not over it.
  if (network && own.width() > 0 && screen.width() > 0 && !ui::CurrentGazePointer()) {
    for (const BannerState& b : network->Banners()) {
      if (!b.onScreen()) continue;
      if (b.position != AdPosition::Top && b.position != AdPosition::TopLeft &&
          b.position != AdPosition::TopRight)
        continue;
      const ScreenRect r = BannerScreenRect(b.size, b.position, screen.width(), screen.height());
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

}  // namespace solvane::ads
