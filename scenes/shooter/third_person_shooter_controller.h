#pragma once
// The shooter's player: each frame it aims at what lies under the centre of
// the screen (in the viewer: the gaze), or along that ray when nothing does,
// turns the character there (horizontally only) and fires one bullet for each
// press of the shoot input.

#include "platform/physics/physics_layers.h"
#include "platform/render/animator.h"
#include "platform/scene/engine.h"
#include "platform/scene/layers.h"

namespace solvane::input {
class StarterAssetsInputs;
}
namespace solvane::thirdperson {
class ThirdPersonController;
}

namespace solvane {

class ThirdPersonShooterController : public Behaviour {
  SOLVANE_COMPONENT(ThirdPersonShooterController, Behaviour)

 public:
  static constexpr float kAimDistance = 999.0f;
  static constexpr int kAimLayer = 1;

  float normalSensivity = 1.0f;
  LayerMask aimColliderMask{kDefaultRaycastLayers};
  Ref<SceneNode> debugTransform;
  Ref<SceneNode> pfBulletProjectile;
  Ref<SceneNode> spawnBulletPosition;
  // Shown at the screen's centre in the flat view, hidden in the viewer's.
  Ref<SceneNode> crosshair;

  // Found on creation, on the same node.
  Ref<thirdperson::ThirdPersonController> thirdPersonController;
  Ref<input::StarterAssetsInputs> starterAssetsInputs;
  Ref<Animator> animator;

  void Awake() override;
  void Update() override;
};

}  // namespace solvane
