#pragma once
// A cap zone: a trigger that, while the player is inside, caps the adaptive
// view distance of the main camera (FarViewLimit) at `distanceLimit`. Leaving
// any cap zone clears the cap.

#include "platform/scene/engine.h"

namespace solvane {

class DistanceLimiter : public Behaviour {
  SOLVANE_COMPONENT(DistanceLimiter, Behaviour)

  float distanceLimit = 50.0f;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace solvane
