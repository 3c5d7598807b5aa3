#pragma once
// A label's laid-out text, kept until something it was laid out from changes:
// the text, the font, the size in pixels, the style, the colour, the box, the
// alignment, the wrapping or the line spacing. Layout is by far the dearest
// part of drawing a label (a font table search per glyph pair), and most
// labels show the same text in the same place frame after frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/color.h"
#include "platform/text/font.h"

namespace solvane::ui {

// What a layout depends on. The strings are only looked at, not kept.
struct TextLayoutInputs {
  std::string_view text;
  std::string_view font;
  float size = 0;  // pixels, the canvas scale applied
  Color color;
  bool bold = false;
  bool italic = false;
  bool richText = false;
  Rect rect;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
};

class TextLayoutCache {
 public:
  // The layout for `in`: the kept one when nothing changed, else `make()`'s.
  template <class Make>
  const TextLayout& Get(const TextLayoutInputs& in, Make&& make) {
    if (!Holds(in)) {
      layout_ = std::forward<Make>(make)();
      Keep(in);
      ++layouts_;
    }
    return layout_;
  }
  // How many times a layout was made (tests: what was laid out again).
  uint64_t layouts() const { return layouts_; }
  void Clear() { valid_ = false; }

 private:
  bool Holds(const TextLayoutInputs& in) const;
  void Keep(const TextLayoutInputs& in);

  bool valid_ = false;
  std::string text_, font_;
  TextLayoutInputs in_;  // without its strings: those are text_ and font_
  TextLayout layout_;
  uint64_t layouts_ = 0;
};

}  // namespace solvane::ui
