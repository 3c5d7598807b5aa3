#pragma once
// A bullet: flies along its forward at 40 units per second from its start,
// and at its first trigger contact leaves a hit effect where it is (green on
// a BulletTarget, red on anything else) and is gone.

#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace solvane {

class BulletProjectile : public Behaviour {
  SOLVANE_COMPONENT(BulletProjectile, Behaviour)

 public:
  static constexpr float kSpeed = 40.0f;
  // A bullet that meets nothing (fired at the sky) goes after this long, so
  // that shots into the open do not pile up for as long as the scene lasts.
  float maxLifetime = 10.0f;

  Ref<SceneNode> vfxHitGreen;
  Ref<SceneNode> vfxHitRed;
  Ref<Rigidbody> bulletBody;  // its own, found on creation
  // The character that fired it: the bullet passes through it (set on firing).
  Ref<SceneNode> shooter;

  // The collider belongs to the bullet's own shooter.
  bool IsShooters(const Collider& other) const;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  bool hit_ = false;  // several contacts of one step count once
};

// Marks what a bullet hits as a target.
class BulletTarget : public Component {
  SOLVANE_COMPONENT(BulletTarget, Component)
};

}  // namespace solvane
