#pragma once
// A slow sway with a fast jitter on top, in the x-y plane around the world
// position the object started at; the depth never moves.

#include <optional>

#include "platform/scene/engine.h"
#include "scenes/ambient/noise.h"

namespace solvane {

class CameraShake : public Behaviour {
  SOLVANE_COMPONENT(CameraShake, Behaviour)

  Transform* myTransform = nullptr;
  glm::vec3 initPos{0};
  float bigRadius = 3.0f;
  float bigSpeed = 0.5f;
  float smallRadius = 0.5f;
  float smallSpeed = 2.0f;
  std::optional<Noise> noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

  void Start() override;
  void Update() override;
};

}  // namespace solvane
