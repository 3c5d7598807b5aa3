/*
 * Resizes, sets and reads the layer weights, with layer 0 fixed at 1: setting it is silently
 * ignored and reading it skips the stored value.
 */
#include "platform/render/animator.h"

#include <algorithm>

#include "platform/core/log.h"

namespace solvane {

SOLVANE_REGISTER(Animator) { t.Field("layerWeights", &Animator::layerWeights); }

void Animator::SetLayerCount(int count) {
  // Added layers start at 0 and kept ones hold their weight; a count of -3 still leaves one layer.
  layerWeights.resize(size_t(std::max(count, 1)), 0.0f);
  layerWeights[0] = 1;
}

void Animator::SetLayerWeight(int layerIndex, float weight) {
  if (layerIndex < 0 || layerIndex >= layerCount()) {
    Log::Warning("Animator on '{}': no layer {} (it has {})", name(), layerIndex, layerCount());
    return;
  }
  if (layerIndex == 0) return;
  layerWeights[size_t(layerIndex)] = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layerIndex) const {
  if (layerIndex == 0) return 1;
  if (layerIndex < 0 || layerIndex >= layerCount()) return 0;
  return layerWeights[size_t(layerIndex)];
}

}  // namespace solvane
