#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"
#include "platform/text/font.h"

namespace solvane {

// The UI's anchors: a 3D label and a UI label align the same way.
using TextAnchor = ui::TextAnchor;

// A text label in the world, in the node's local x-y plane, readable from a
// camera looking along the node's +z. One line is `characterSize` x
// `fontSize` / 10 world units high; "\n" starts a new line.
class TextMesh : public Component {
  SOLVANE_COMPONENT(TextMesh, Component)
 public:
  std::string text;  // UTF-8
  int fontSize = 10;
  float characterSize = 1;
  Color color = Color::White();
  TextAnchor anchor = TextAnchor::UpperLeft;

  float lineHeight() const { return characterSize * float(fontSize) / 10.0f; }
};

}  // namespace solvane
