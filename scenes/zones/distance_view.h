#pragma once
// A gaze zone: a box collider tagged "DistanceView". When the camera's gaze
// scan meets it, the camera sees as far as `maxDistance`, and the zone's
// collider is off for `disableTime` so the next scans look past it.

#include "platform/scene/engine.h"

namespace solvane {

class DistanceView : public Behaviour {
  SOLVANE_COMPONENT(DistanceView, Behaviour)

  float maxDistance = 100.0f;
  float disableTime = 0.25f;

  // The caller runs it (the raycaster, on itself): off, wait, on again.
  Routine DisableColliderTemporarily();
};

}  // namespace solvane
