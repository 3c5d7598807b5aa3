#include "scenes/shooter/third_person_shooter_controller.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/physics/physics.h"
#include "platform/thirdperson/aim_ray.h"
#include "platform/thirdperson/third_person_controller.h"
#include "platform/xr/xr.h"
#include "scenes/shooter/bullet_projectile.h"

namespace solvane {

SOLVANE_REGISTER(ThirdPersonShooterController) {
  t.Field("normalSensivity", &ThirdPersonShooterController::normalSensivity);
  t.Field("aimColliderMask", &ThirdPersonShooterController::aimColliderMask);
  t.Field("debugTransform", &ThirdPersonShooterController::debugTransform);
  t.Field("pfBulletProjectile", &ThirdPersonShooterController::pfBulletProjectile);
  t.Field("spawnBulletPosition", &ThirdPersonShooterController::spawnBulletPosition);
  t.Field("crosshair", &ThirdPersonShooterController::crosshair);
}

namespace {

// The vector at unit length, or zero when it is too short to have a direction.
glm::vec3 NormalisedOrZero(const glm::vec3& v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : glm::vec3(0);
}

}  // namespace

void ThirdPersonShooterController::Awake() {
  thirdPersonController = GetComponent<thirdperson::ThirdPersonController>();
  starterAssetsInputs = GetComponent<input::StarterAssetsInputs>();
  animator = GetComponent<Animator>();
  if (Animator* a = animator.Get(); a && a->layerCount() <= kAimLayer)
    Log::Warning("ThirdPersonShooterController: the animator of {} has no aiming layer", node().name());
}

void ThirdPersonShooterController::Update() {
  const float dt = Time().deltaTime;
  Transform& self = transform();

  // Flat, the crosshair shows where the screen's centre aims; in the viewer the gaze's reticle does.
  SetActive(crosshair, !xr::StereoActive());

  // Where the player aims. A miss aims along the ray as far as it reaches: at
  // the world's origin, as before, a shot at the open sky turned the character
  // and flew towards the middle of the ground.
  const glm::vec3 own = self.position();
  glm::vec3 aimPoint = own + self.forward() * kAimDistance;
  if (auto ray = thirdperson::ScreenCentreRay()) {
    aimPoint = ray->GetPoint(kAimDistance);
    if (auto hit = Physics::Raycast(*ray, kAimDistance, aimColliderMask.value)) {
      if (SceneNode* marker = debugTransform.Get()) marker->transform().SetPosition(hit->point);
      aimPoint = hit->point;
    }
  }

  const glm::vec3 aimDirection = NormalisedOrZero(glm::vec3(aimPoint.x, own.y, aimPoint.z) - own);

  if (thirdperson::ThirdPersonController* tpc = thirdPersonController.Get()) {
    tpc->SetRotateOnMove(true);
    tpc->SetSensitivity(normalSensivity);
  }

  if (Animator* a = animator.Get(); a && a->layerCount() > kAimLayer) {
    const float w = a->GetLayerWeight(kAimLayer);
    a->SetLayerWeight(kAimLayer, w + (0 - w) * std::clamp(dt * 10, 0.0f, 1.0f));
  }

  const glm::vec3 f = self.forward();
  const glm::vec3 blended = f + (aimDirection - f) * std::clamp(dt * 20, 0.0f, 1.0f);
  // A blend that cancels out has no direction: the character keeps its facing.
  if (glm::length(blended) > 1e-6f) self.SetForward(blended);

  input::StarterAssetsInputs* in = starterAssetsInputs.Get();
  if (!in || !in->shoot) return;
  const SceneNode* muzzleNode = spawnBulletPosition.Get();
  const glm::vec3 muzzle = muzzleNode ? muzzleNode->transform().position() : own;
  const glm::vec3 d = NormalisedOrZero(aimPoint - muzzle);
  if (const SceneNode* bullet = pfBulletProjectile.Get()) {
    SceneNode* shot = Engine::Current().Instantiate(*bullet, muzzle, LookRotation(d, {0, 1, 0}));
    // Right after a quick turn the muzzle is still behind the aim and the shot
    // crosses the character: it flies on through its shooter.
    if (BulletProjectile* projectile = shot ? shot->GetComponent<BulletProjectile>() : nullptr)
      projectile->shooter = Ref<SceneNode>(&node());
  } else
    Log::Warning("ThirdPersonShooterController: no bullet template to fire");
  in->shoot = false;
}

}  // namespace solvane
