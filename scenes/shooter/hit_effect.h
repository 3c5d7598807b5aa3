#pragma once
// The range's hit effect: a burst that swells, then shrinks away and removes
// itself after `lifetime` seconds.

#include <glm/glm.hpp>

#include "platform/scene/engine.h"

namespace solvane {

class HitEffect : public Behaviour {
  SOLVANE_COMPONENT(HitEffect, Behaviour)

 public:
  float lifetime = 1.2f;   // seconds
  float peakScale = 4.0f;  // times the template's scale, reached at a fifth of the lifetime

  void Start() override;
  void Update() override;

 private:
  glm::vec3 baseScale_{1};
  float age_ = 0;
};

}  // namespace solvane
