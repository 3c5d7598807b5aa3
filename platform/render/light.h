#pragma once

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace solvane {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

// A light source. A directional light shines along its node's forward vector;
// a point light fades to nothing at `range`. Only directional lights cast shadows.
class Light : public Component {
  SOLVANE_COMPONENT(Light, Component)
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;  // 0..1: how dark the shadowed part gets
};

}  // namespace solvane
