#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace solvane {

// An unlit textured quad in the node's local x-y plane, facing -z. Its size
// is the image's pixels / `pixelsPerUnit`; with no image it is a 1x1 unit square.
class SpriteRenderer : public Component {
  SOLVANE_COMPONENT(SpriteRenderer, Component)
 public:
  std::string sprite;  // image path under the assets folder; empty: a plain square
  Color color = Color::White();
  float pixelsPerUnit = 100;
  bool flipX = false;
  bool flipY = false;
};

}  // namespace solvane
