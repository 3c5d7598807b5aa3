/*
 * Binds the fields of Graphic and Image to scene data, converts the two image enums to and from
 * their names, and works out the colour to draw. The fill amount is bound straight to its private
 * member, past the setter, so both the getter and the setter clamp it.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/canvas_group.h"
#include "platform/text/named_enum.h"

namespace solvane {

namespace {
// One name for each enumerator, in the order ImageType declares them; keep the two in step.
constexpr std::array<std::string_view, 4> kImageTypes = {"Simple", "Sliced", "Tiled", "Filled"};
constexpr std::array<std::string_view, 5> kFillMethods = {"Horizontal", "Vertical", "Radial90", "Radial180",
                                                          "Radial360"};
}  // namespace

bool FieldCodec<ui::ImageType>::Read(const Json& j, ui::ImageType& out, FieldContext& ctx) {
  return ui::ReadNamedEnum(j, out, ctx, kImageTypes);
}
Json FieldCodec<ui::ImageType>::Write(const ui::ImageType& v) { return ui::WriteNamedEnum(v, kImageTypes); }
bool FieldCodec<ui::FillMethod>::Read(const Json& j, ui::FillMethod& out, FieldContext& ctx) {
  return ui::ReadNamedEnum(j, out, ctx, kFillMethods);
}
Json FieldCodec<ui::FillMethod>::Write(const ui::FillMethod& v) {
  return ui::WriteNamedEnum(v, kFillMethods);
}

}  // namespace solvane

namespace solvane::ui {

namespace {
// The NaN test comes first because std::clamp would hand a NaN back unchanged.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

SOLVANE_REGISTER(Graphic) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

// Image names this struct as a friend, which lets it take the address of the private member for
// the registration below.
struct ImageFields {
  static constexpr auto fillAmount = &Image::fillAmount_;
};

SOLVANE_REGISTER(Image) {
  t.Field("sprite", &Image::sprite);
  t.Field("type", &Image::type);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("fillAmount", ImageFields::fillAmount);
}

// Nothing is clamped here. Alphas of 0.5 and 1 with an extra alpha of 0.5 give 0.25.
Color Tinted(const Color& c, const Color& tint, float alpha) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

Color Graphic::DrawnColor() const { return Tinted(color, tint, GroupAlphaOf(node())); }

// Scene data may hold any number; reading clamps it.
float Image::fillAmount() const { return Clamp01(fillAmount_); }
void Image::SetFillAmount(float value) { fillAmount_ = Clamp01(value); }

}  // namespace solvane::ui
