#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace solvane {

// Animation layers and their blend weights. The base layer (0) always weighs 1.
class Animator : public Component {
  SOLVANE_COMPONENT(Animator, Component)
 public:
  std::vector<float> layerWeights{1.0f};  // one entry per layer

  int layerCount() const { return int(layerWeights.size()); }
  void SetLayerCount(int count);
  // Weights are clamped to 0..1; a layer index outside the list is reported and ignored.
  void SetLayerWeight(int layerIndex, float weight);
  float GetLayerWeight(int layerIndex) const;
};

}  // namespace solvane
