/*
 * Turns a label's tagged text into runs of a single look and lays them out on screen. Runs makes a
 * base look from the label's own fields and passes it with the text to ParseRichText, which tracks
 * the open tags and cuts a run at the tags it knows. plainText and Layout both start from Runs, so
 * they agree on which characters are shown.
 */
#include "platform/ui/rich_label.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/core/compat.h"  // floating-point from_chars
#include "platform/ui/rect_transform.h"

namespace solvane::ui {

SOLVANE_REGISTER(RichLabel) {
  t.Field("font", &RichLabel::font);
  t.Field("fontSize", &RichLabel::fontSize);
  t.Field("alignment", &RichLabel::alignment);
  t.Field("enableWordWrapping", &RichLabel::enableWordWrapping);
  t.Field("richText", &RichLabel::richText);
  t.Field("lineSpacing", &RichLabel::lineSpacing);
}

namespace {

// The quotes come off first, so a name or a # value may be quoted. Names match exactly: Red is not
// found, and its tag then stays in the text.
std::optional<Color> NamedColor(std::string_view v) {
  static const std::pair<std::string_view, Color> names[] = {
      {"red", {1, 0, 0, 1}},       {"green", {0, 1, 0, 1}},
      {"blue", {0, 0, 1, 1}},      {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}}};
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v.front() == '#') return Color::FromHex(v);
  for (auto& [n, c] : names)
    if (n == v) return c;
  return std::nullopt;
}

// The whole string must be a finite number of at least 0, so 12px gives no value. With a baseSize
// of 36, 50% gives 18.
std::optional<float> SizeValue(std::string_view v, float baseSize) {
  bool percent = !v.empty() && v.back() == '%';
  if (percent) v.remove_suffix(1);
  float n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(n) || n < 0)
    return std::nullopt;
  return percent ? baseSize * n / 100 : n;
}

}  // namespace

// Bold and italic are counted, colours and sizes stacked, so closing an inner tag brings back the
// outer look. A closing tag with nothing open is dropped from the text and changes nothing.
std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base) {
  std::vector<TextRun> runs;
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<float> sizes;
  std::string current;
  auto look = [&] {
    TextRun r = base;
    r.text.clear();
    r.bold = base.bold || bold > 0;
    r.italic = base.italic || italic > 0;
    if (!colors.empty()) r.color = colors.back();
    if (!sizes.empty()) r.size = sizes.back();
    return r;
  };
  auto flush = [&] {
    if (current.empty()) return;
    TextRun r = look();
    r.text = std::move(current);
    current.clear();
    runs.push_back(std::move(r));
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string::npos) {
        std::string_view tag(text.data() + i + 1, close - i - 1);
        bool known = true;
        auto apply = [&](auto&& change) {
          // Text gathered so far must leave with the old look before the tag changes it.
          flush();
          change();
        };
        if (tag == "b")
          apply([&] { ++bold; });
        else if (tag == "/b")
          apply([&] { bold = std::max(0, bold - 1); });
        else if (tag == "i")
          apply([&] { ++italic; });
        else if (tag == "/i")
          apply([&] { italic = std::max(0, italic - 1); });
        else if (tag == "/color")
          apply([&] {
            if (!colors.empty()) colors.pop_back();
          });
        else if (tag == "/size")
          apply([&] {
            if (!sizes.empty()) sizes.pop_back();
          });
        else if (tag.starts_with("color=")) {
          auto c = NamedColor(tag.substr(6));
          if (c)
            apply([&] { colors.push_back(*c); });
          else
            known = false;
        } else if (tag.starts_with("size=")) {
          // Percentages go by the base size, not the enclosing tag's: 50% inside 50% is still 18
          // for a base of 36.
          auto s = SizeValue(tag.substr(5), base.size);
          if (s)
            apply([&] { sizes.push_back(*s); });
          else
            known = false;
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // A < that opens no known tag is taken alone and scanning goes on right after it, so in a<<b>c
    // the first < is shown and the second still opens bold.
    current += text[i++];
  }
  flush();
  return runs;
}

std::vector<TextRun> RichLabel::Runs() const {
  TextRun base;
  base.color = color;
  base.size = fontSize;
  if (!richText) {
    base.text = text;
    return {base};
  }
  return ParseRichText(text, base);
}

std::string RichLabel::plainText() const {
  std::string out;
  for (const auto& r : Runs()) out += r.text;
  return out;
}

TextLayout RichLabel::Layout() const {
  const float scale = CanvasScaleOf(node());
  auto runs = Runs();
  for (auto& r : runs) r.size *= scale;
  LayoutSettings s;
  s.rect = ScreenRectOf(node());
  s.alignment = alignment;
  s.wrap = enableWordWrapping;
  s.lineSpacing = lineSpacing;
  return LayoutText(*Font::Get(font), runs, s);
}

}  // namespace solvane::ui
