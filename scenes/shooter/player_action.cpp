#include "scenes/shooter/player_action.h"

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "scenes/shooter/bullet_projectile.h"

namespace solvane {

SOLVANE_REGISTER(PlayerAction) { t.Field("enemyLayer", &PlayerAction::enemyLayer); }

void PlayerAction::OnTriggerEnter(Collider& other) {
  // A bullet passing through its own shooter touches nothing worth telling.
  if (const auto* bullet = GetComponent<BulletProjectile>(); bullet && bullet->IsShooters(other)) return;
  if (enemyLayer.Contains(other.node().layer()))
    Log::Info("Enemy hit!");
  else
    Log::Info("Hit: " + other.node().name());
}

}  // namespace solvane
