/*
 * Lays out a plain label as one run of text and reads and writes its font style by name. Layout
 * gathers what affects the result into a key, and the cache calls the lambda only when that key
 * has changed.
 */
#include "platform/ui/text.h"

#include <array>

#include "platform/text/named_enum.h"
#include "platform/ui/rect_transform.h"

namespace solvane {

namespace {
// Kept in the order of FontStyle's enumerators; reading and writing share this table.
constexpr std::array<std::string_view, 4> kStyles = {"Normal", "Bold", "Italic", "BoldAndItalic"};
}  // namespace

bool FieldCodec<ui::FontStyle>::Read(const Json& j, ui::FontStyle& out, FieldContext& ctx) {
  return ui::ReadNamedEnum(j, out, ctx, kStyles);
}
Json FieldCodec<ui::FontStyle>::Write(const ui::FontStyle& v) { return ui::WriteNamedEnum(v, kStyles); }

}  // namespace solvane

namespace solvane::ui {

SOLVANE_REGISTER(Text) {
  t.Field("font", &Text::font);
  t.Field("fontSize", &Text::fontSize);
  t.Field("fontStyle", &Text::fontStyle);
  t.Field("alignment", &Text::alignment);
  t.Field("wrap", &Text::wrap);
  t.Field("lineSpacing", &Text::lineSpacing);
}

const TextLayout& Text::Layout() const {
  TextLayoutInputs in;
  in.text = text;
  in.font = font;
  // In pixels, like the rectangle: size 14 at scale 2 gives 28.
  in.size = float(fontSize) * CanvasScaleOf(node());
  in.color = color;
  in.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  in.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  in.rect = ScreenRectOf(node());
  in.alignment = alignment;
  in.wrap = wrap;
  in.lineSpacing = lineSpacing;
  // Whatever the lambda uses must also be in the key, or a change to it would leave the old layout
  // on screen.
  return cache_.Get(in, [&] {
    TextRun run;
    run.text = text;
    run.color = color;
    run.size = in.size;
    run.bold = in.bold;
    run.italic = in.italic;
    LayoutSettings s;
    s.rect = in.rect;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return LayoutText(*Font::Get(font), {run}, s);
  });
}

}  // namespace solvane::ui
