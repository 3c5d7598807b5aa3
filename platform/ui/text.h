#pragma once
// The plain text label.

#include <string>

#include "platform/text/font.h"
#include "platform/text/layout_cache.h"
#include "platform/ui/label.h"

namespace solvane::ui {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Label {
  SOLVANE_COMPONENT(Text, Label)

  // A label shows text and takes no input: a pointer passes through it to
  // whatever lies below, so a caption never covers a control.
  Text() {
    color = Color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    raycastTarget = false;
  }

  std::string font = "Arial.ttf";
  int fontSize = 14;  // canvas units
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1;

  // The glyph quads on screen, laid out in the node's rectangle; laid out
  // again only when the text, its look or its rectangle changed.
  const TextLayout& Layout() const;
  uint64_t layoutCount() const { return cache_.layouts(); }

 private:
  mutable TextLayoutCache cache_;
};

}  // namespace solvane::ui

namespace solvane {

template <>
struct FieldCodec<ui::FontStyle> : NoRemap {
  static bool Read(const Json& j, ui::FontStyle& out, FieldContext& ctx);
  static Json Write(const ui::FontStyle& v);
};

}  // namespace solvane
