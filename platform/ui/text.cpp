#include "platform/ui/text.h"

#include <array>

#include "platform/text/named_enum.h"
#include "platform/ui/rect_transform.h"

namespace solvane {

namespace {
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

TextLayout Text::Layout() const {
  TextRun run;
  run.text = text;
  run.color = color;
  run.size = float(fontSize) * CanvasScaleOf(node());
  run.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  run.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  LayoutSettings s;
  s.rect = ScreenRectOf(node());
  s.alignment = alignment;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  return LayoutText(*Font::Get(font), {run}, s);
}

}  // namespace solvane::ui
