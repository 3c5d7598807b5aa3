#pragma once
// Fog, ambient light and sky: one process-wide settings object (the engine
// draws one world at a time), set from code or by a SceneRenderSettings
// component when its scene comes up.

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/scene/component.h"

namespace solvane {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Exponential;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight{0.21f, 0.23f, 0.26f, 1};
  Color skyColor{0.45f, 0.62f, 0.85f, 1};
  // The light that counts as the sun; when empty the brightest directional light is used.
  Ref<Light> sun;

  static RenderSettings& Current();
  static void Reset() { Current() = RenderSettings{}; }

  // 1 at the eye, falling towards 0 with distance: the share of the surface colour left.
  float FogFactor(float distance) const;
};

class SceneRenderSettings : public Component {
  SOLVANE_COMPONENT(SceneRenderSettings, Component)
 public:
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Exponential;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight{0.21f, 0.23f, 0.26f, 1};
  Color skyColor{0.45f, 0.62f, 0.85f, 1};

  void Awake() override { Apply(); }
  void Apply() const;
  void ApplyNow() { Apply(); }  // for wiring by name
};

}  // namespace solvane
