#include "scenes/zones/distance_view.h"

#include "platform/physics/collider.h"

namespace solvane {

SOLVANE_REGISTER(DistanceView) {
  t.Field("maxDistance", &DistanceView::maxDistance);
  t.Field("disableTime", &DistanceView::disableTime);
}

Routine DistanceView::DisableColliderTemporarily() {
  // Only the handle and the time are used across the wait: the zone may be
  // gone by the time the routine resumes on the raycaster.
  const Ref<BoxCollider> box(GetComponent<BoxCollider>());
  const float seconds = disableTime;
  if (!box) co_return;
  box->SetEnabled(false);
  co_await Seconds(seconds);
  if (BoxCollider* b = box.Get()) b->SetEnabled(true);
}

}  // namespace solvane
