#pragma once
// A fire's light: its intensity flickers between two bounds, following 2D
// Perlin noise along game time from a random row of its own.

#include "platform/scene/engine.h"

namespace solvane {

class Light;

class FireLightControl : public Behaviour {
  SOLVANE_COMPONENT(FireLightControl, Behaviour)

  Ref<Light> fireLight;
  float minIntensity = 1.5f;
  float maxIntensity = 2.5f;
  float randomValue = 0;

  void Start() override;
  void Update() override;
};

}  // namespace solvane
