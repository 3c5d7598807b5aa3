#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace solvane {

// Draws one built-in mesh with a lit material: a colour, optionally
// multiplied by a texture (a path under the assets folder).
class MeshRenderer : public Component {
  SOLVANE_COMPONENT(MeshRenderer, Component)
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Color color = Color::White();
  std::string texture;
  bool castShadows = true;
  bool receiveShadows = true;
};

}  // namespace solvane
