/*
 * Sets a bullet moving and ends it at the first trigger contact that is not with its shooter.
 * Awake finds the body, and Start gives it a speed once, so no per-frame code steers it.
 */
#include "scenes/shooter/bullet_projectile.h"

#include "platform/physics/collider.h"

namespace solvane {

SOLVANE_REGISTER(BulletProjectile) {
  t.Field("vfxHitGreen", &BulletProjectile::vfxHitGreen);
  t.Field("vfxHitRed", &BulletProjectile::vfxHitRed);
  t.Field("maxLifetime", &BulletProjectile::maxLifetime);
}

SOLVANE_REGISTER(BulletTarget) {}

void BulletProjectile::Awake() { bulletBody = GetComponent<Rigidbody>(); }

void BulletProjectile::Start() {
  if (Rigidbody* body = bulletBody.Get()) body->velocity = transform().forward() * kSpeed;
  // Zero or less starts no timer: such a bullet then stays until it hits something.
  if (maxLifetime > 0) Engine::Current().Destroy(node(), maxLifetime);
}

bool BulletProjectile::IsShooters(const Collider& other) const {
  // With no shooter set, no collider is exempt.
  const SceneNode* own = shooter.Get();
  return own && other.node().transform().IsChildOf(own->transform());
}

void BulletProjectile::OnTriggerEnter(Collider& other) {
  // It lives until its first contact; a second one in the same step is not another hit.
  if (hit_ || IsShooters(other)) return;
  hit_ = true;
  const bool target = other.node().GetComponent<BulletTarget>() != nullptr;
  Engine& engine = Engine::Current();
  // The effect is optional: with none set the bullet is still removed.
  if (const SceneNode* effect = (target ? vfxHitGreen : vfxHitRed).Get())
    engine.Instantiate(*effect, transform().position(), glm::quat(1, 0, 0, 0));
  engine.Destroy(node());
}

}  // namespace solvane
