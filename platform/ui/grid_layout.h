#pragma once
// Lays its active children out in rows of equal cells that fill the node's
// width, so a grid of shop entries reflows between landscape and portrait
// (in the stereo view, the width of the panel the canvases are drawn on).

#include <glm/glm.hpp>

#include "platform/scene/engine.h"

namespace solvane::ui {

class GridLayout : public Component {
  SOLVANE_COMPONENT(GridLayout, Component)

  glm::vec2 cellSize{100, 100};  // canvas units
  glm::vec2 spacing{10, 10};
  float padding = 0;
  bool centerRows = true;  // centre the columns in the width left over

  void OnEnable() override { Layout(); }
  void Update() override { Layout(); }
  // Places the children now (the engine also does it every frame).
  void Layout();
  int columns() const { return columns_; }

 private:
  int columns_ = 1;
};

}  // namespace solvane::ui
