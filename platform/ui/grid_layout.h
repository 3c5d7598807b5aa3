#pragma once
// Lays its active children out in rows of equal cells that fill the node's
// width, so a grid of shop entries reflows between landscape and portrait
// (in the stereo view, the width of the panel the canvases are drawn on).
// The cells are the grid's to place: it lays them out again when its width,
// its settings or its shown children change, not every frame.

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/engine.h"

namespace solvane::ui {

class GridLayout : public Component {
  SOLVANE_COMPONENT(GridLayout, Component)

  glm::vec2 cellSize{100, 100};  // canvas units
  glm::vec2 spacing{10, 10};
  float padding = 0;
  bool centerRows = true;  // centre the columns in the width left over

  void OnEnable() override { Layout(); }
  void Update() override { LayoutIfChanged(); }
  // Places the children now, whether or not anything changed.
  void Layout();
  // Places them when the width, a setting or the shown children differ from the last layout.
  void LayoutIfChanged();
  int columns() const { return columns_; }
  // The height the rows take with the padding, canvas units.
  float contentHeight() const { return contentHeight_; }
  // How many times the cells were placed (tests: what was laid out again).
  uint64_t layoutCount() const { return layouts_; }

 private:
  struct Inputs {
    float width = 0;
    glm::vec2 cellSize{0}, spacing{0};
    float padding = 0;
    bool centerRows = true;
    friend bool operator==(const Inputs&, const Inputs&) = default;
  };
  Inputs CurrentInputs() const;
  bool ChildrenChanged() const;

  int columns_ = 1;
  float contentHeight_ = 0;
  uint64_t layouts_ = 0;
  bool laidOut_ = false;
  Inputs inputs_;
  std::vector<ObjectId> placed_;  // the shown children, in order, at the last layout
};

}  // namespace solvane::ui
