/*
 * Keeps the shared fog, ambient and sky values and computes how much surface colour fog leaves. A
 * SceneRenderSettings component holds its own copy and overwrites the shared one through Apply, so
 * later edits to the component need another Apply.
 */
#include "platform/render/render_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/render/light.h"

namespace solvane {

RenderSettings& RenderSettings::Current() {
  static RenderSettings settings;
  return settings;
}

float RenderSettings::FogFactor(float distance) const {
  if (!fog) return 1;
  switch (fogMode) {
    // With start 0 and end 300, a distance of 75 leaves 225 / 300 = 0.75.
    case FogMode::Linear: {
      float span = fogEndDistance - fogStartDistance;
      // An empty or reversed range would break the division, so fog becomes a hard step at the end
      // distance.
      if (span <= 0) return distance < fogEndDistance ? 1.0f : 0.0f;
      return std::clamp((fogEndDistance - distance) / span, 0.0f, 1.0f);
    }
    case FogMode::Exponential:
      return std::clamp(std::exp(-fogDensity * distance), 0.0f, 1.0f);
    case FogMode::ExponentialSquared: {
      float d = fogDensity * distance;
      return std::clamp(std::exp(-d * d), 0.0f, 1.0f);
    }
  }
  return 1;
}

SOLVANE_REGISTER(SceneRenderSettings) {
  t.Field("fog", &SceneRenderSettings::fog);
  t.Field("fogColor", &SceneRenderSettings::fogColor);
  t.Field("fogMode", &SceneRenderSettings::fogMode);
  t.Field("fogDensity", &SceneRenderSettings::fogDensity);
  t.Field("fogStartDistance", &SceneRenderSettings::fogStartDistance);
  t.Field("fogEndDistance", &SceneRenderSettings::fogEndDistance);
  t.Field("ambientLight", &SceneRenderSettings::ambientLight);
  t.Field("skyColor", &SceneRenderSettings::skyColor);
  t.Method("Apply", &SceneRenderSettings::ApplyNow);
}

// The shared sun is left untouched, as the component has no such field.
void SceneRenderSettings::Apply() const {
  RenderSettings& s = RenderSettings::Current();
  s.fog = fog;
  s.fogColor = fogColor;
  s.fogMode = fogMode;
  s.fogDensity = fogDensity;
  s.fogStartDistance = fogStartDistance;
  s.fogEndDistance = fogEndDistance;
  s.ambientLight = ambientLight;
  s.skyColor = skyColor;
}

}  // namespace solvane
