#include "scenes/shooter/player_action.h"

#include "platform/core/log.h"
#include "platform/physics/collider.h"

namespace solvane {

SOLVANE_REGISTER(PlayerAction) { t.Field("enemyLayer", &PlayerAction::enemyLayer); }

void PlayerAction::OnTriggerEnter(Collider& other) {
  if (enemyLayer.Contains(other.node().layer()))
    Log::Info("Enemy hit!");
  else
    Log::Info("Hit: " + other.node().name());
}

}  // namespace solvane
