/*
 * Flickers a light by reading smooth noise at the current game time and mapping it to an intensity
 * range. Start finds the light and draws the noise row, which keeps several fires from flickering
 * in step; without a light, Update does nothing.
 */
#include "scenes/ambient/fire_light_control.h"

#include <algorithm>

#include "platform/core/noise.h"
#include "platform/core/random.h"
#include "platform/render/light.h"
#include "scenes/ambient/noise.h"

namespace solvane {

SOLVANE_REGISTER(FireLightControl) {
  using F = FireLightControl;
  t.Field("minIntensity", &F::minIntensity);
  t.Field("maxIntensity", &F::maxIntensity);
  t.Field("randomValue", &F::randomValue);
}

void FireLightControl::Start() {
  fireLight = Ref<Light>(GetComponent<Light>());
  // Replaces whatever value the registered field held before.
  randomValue = AmbientRandom().Range(0.0f, 65000.0f);
}

void FireLightControl::Update() {
  Light* light = fireLight.Get();
  if (!light) return;
  const float p = PerlinNoise(randomValue, float(Time().time));
  // Perlin noise can stray slightly outside 0..1, and the clamp keeps the intensity within its
  // bounds. With the defaults, 0.25 gives 1.5 + 0.25 * 1 = 1.75.
  light->intensity = minIntensity + std::clamp(p, 0.0f, 1.0f) * (maxIntensity - minIntensity);
}

}  // namespace solvane
