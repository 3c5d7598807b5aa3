#include "platform/text/layout_cache.h"

namespace solvane::ui {

bool TextLayoutCache::Holds(const TextLayoutInputs& in) const {
  // Exact comparison on purpose: any move of the box, however small, moves the glyphs.
  return valid_ && in.size == in_.size && in.rect == in_.rect && in.color == in_.color &&
         in.bold == in_.bold && in.italic == in_.italic && in.richText == in_.richText &&
         in.alignment == in_.alignment && in.wrap == in_.wrap && in.lineSpacing == in_.lineSpacing &&
         in.text == text_ && in.font == font_;
}

void TextLayoutCache::Keep(const TextLayoutInputs& in) {
  text_.assign(in.text);
  font_.assign(in.font);
  in_ = in;
  // The strings are kept in text_ and font_; views into them would dangle in a copied label.
  in_.text = {};
  in_.font = {};
  valid_ = true;
}

}  // namespace solvane::ui
