#pragma once
// The gaze scan of an environment camera: four times a second a ray along the
// view collects every hit; the nearest gaze zone on it (see DistanceView) sets
// the camera's far clipping distance.

#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace solvane {

class Camera;
class DistanceView;

class CameraRaycaster : public Behaviour {
  SOLVANE_COMPONENT(CameraRaycaster, Behaviour)

  Ref<Camera> _camera;
  float raycastInterval = 0.25f;

  void Start() override;
  void PerformRaycast();
};

// The zone a scan applies among `hits` in the order the query gave them: the
// nearest hit tagged "DistanceView" that carries the component (a stable
// order for equal distances); null when there is none.
DistanceView* NearestGazeZone(std::vector<RaycastHit> hits);

}  // namespace solvane
