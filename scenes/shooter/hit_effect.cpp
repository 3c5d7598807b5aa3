#include "scenes/shooter/hit_effect.h"

#include <algorithm>

namespace solvane {

SOLVANE_REGISTER(HitEffect) {
  t.Field("lifetime", &HitEffect::lifetime);
  t.Field("peakScale", &HitEffect::peakScale);
}

void HitEffect::Start() {
  baseScale_ = transform().localScale();
  Engine::Current().Destroy(node(), lifetime);
}

void HitEffect::Update() {
  age_ += Time().deltaTime;
  const float t = lifetime > 0 ? std::clamp(age_ / lifetime, 0.0f, 1.0f) : 1.0f;
  // Swells to its peak, then shrinks to nothing by the end of its life.
  const float factor = t < 0.2f ? 1 + (peakScale - 1) * t / 0.2f : peakScale * (1 - (t - 0.2f) / 0.8f);
  transform().SetLocalScale(baseScale_ * factor);
}

}  // namespace solvane
