/*
 * Repeats a ray query along the camera's view and applies the nearest gaze zone it finds. Start
 * caches the camera and schedules PerformRaycast, which hands the hits to NearestGazeZone, copies
 * the zone's distance to the far plane and starts the zone's collider pause. A scan that finds no
 * zone leaves the far plane as the last zone set it.
 */
#include "scenes/zones/camera_raycaster.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "scenes/zones/distance_view.h"

namespace solvane {

SOLVANE_REGISTER(CameraRaycaster) {
  t.Field("raycastInterval", &CameraRaycaster::raycastInterval);
  t.Method("PerformRaycast", &CameraRaycaster::PerformRaycast);
}

void CameraRaycaster::Start() {
  _camera = Ref<Camera>(GetComponent<Camera>());
  InvokeRepeating("PerformRaycast", 0, raycastInterval);
}

DistanceView* NearestGazeZone(std::vector<RaycastHit> hits) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  for (const RaycastHit& hit : hits) {
    // A tagged object without the component is passed over, and the search goes on to the next
    // hit.
    if (!hit.node || !hit.node->CompareTag("DistanceView")) continue;
    if (auto* zone = hit.node->GetComponent<DistanceView>()) return zone;
  }
  return nullptr;
}

void CameraRaycaster::PerformRaycast() {
  Camera* camera = _camera.Get();
  if (!camera) return;
  const Transform& t = camera->transform();
  DistanceView* zone = NearestGazeZone(Physics::RaycastAll(t.position(), t.forward()));
  if (!zone) return;
  camera->farClipPlane = zone->maxDistance;
  StartRoutine(zone->DisableColliderTemporarily());
}

}  // namespace solvane
