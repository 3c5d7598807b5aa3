#pragma once
// The rich-text label: text with simple tags, <b>, <i>, <color=#RRGGBB[AA]>
// (or a colour name), <size=N> (canvas units; N% of the label's size), each
// closed by </b>, </i>, </color>, </size>. Anything else in angle brackets is
// shown as written.

#include <string>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/layout_cache.h"
#include "platform/ui/label.h"

namespace solvane::ui {

class RichLabel : public Label {
  SOLVANE_COMPONENT(RichLabel, Label)

  std::string font = "Arial.ttf";
  float fontSize = 36;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool enableWordWrapping = true;
  bool richText = true;
  float lineSpacing = 1;

  // The text split at its tags, sizes in canvas units.
  std::vector<TextRun> Runs() const;
  // The text as shown, without tags.
  std::string plainText() const;
  // Laid out again only when the text, its look or its rectangle changed.
  const TextLayout& Layout() const;
  uint64_t layoutCount() const { return cache_.layouts(); }

 private:
  mutable TextLayoutCache cache_;
};

// Parses tagged text into runs starting from `base` (its colour and size).
std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base);

}  // namespace solvane::ui
