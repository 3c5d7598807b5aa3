#pragma once
// The 32 physics layers and their names. Masks are plain ints with one bit per
// layer, so a node's layer L is in `mask` when (mask >> L) & 1.

#include <string>
#include <string_view>

namespace solvane {

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = ~0;
// Queries that name no mask skip "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

class PhysicsLayers {
 public:
  // "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Names one of the free layers (a built-in name cannot be changed); false when refused.
  static bool SetLayerName(int layer, std::string name);
  static bool InMask(int layer, int layerMask) {
    return layer >= 0 && layer < kLayerCount && ((unsigned(layerMask) >> layer) & 1u);
  }
};

}  // namespace solvane
