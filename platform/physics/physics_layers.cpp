#include "platform/physics/physics_layers.h"

#include "platform/scene/layers.h"

namespace solvane {

// One name table for the whole engine: the scene's layer names.
std::string PhysicsLayers::LayerToName(int layer) { return LayerMask::LayerToName(layer); }

int PhysicsLayers::NameToLayer(std::string_view name) { return LayerMask::NameToLayer(name); }

bool PhysicsLayers::SetLayerName(int layer, std::string name) {
  return LayerMask::SetLayerName(layer, std::move(name));
}

}  // namespace solvane
