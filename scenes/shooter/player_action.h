#pragma once
// Reports what its object's trigger touches: an object of the enemy layers as
// an enemy hit, anything else by its name.

#include "platform/scene/engine.h"
#include "platform/scene/layers.h"

namespace solvane {

class PlayerAction : public Behaviour {
  SOLVANE_COMPONENT(PlayerAction, Behaviour)

 public:
  LayerMask enemyLayer;

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace solvane
