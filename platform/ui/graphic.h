#pragma once
// Drawable UI pieces: the Graphic base (colour, hit by pointers or not) and the
// Image (a sprite, optionally filled part-way, as progress bars are).

#include <string>

#include "platform/core/color.h"
#include "platform/scene/engine.h"

namespace solvane::ui {

class Graphic : public Component {
  SOLVANE_ABSTRACT_COMPONENT(Graphic, Component)

  Color color = Color::White();
  bool raycastTarget = true;  // blocks and receives pointer hits; labels default to false
  // Set by a control's colour transition (see selectable.h); white leaves `color` as it is.
  Color tint = Color::White();

  // What is drawn: `color` times `tint`, its alpha also times the CanvasGroups' over the node.
  Color DrawnColor() const;
};

// A colour times a tint and an extra alpha, channel by channel.
Color Tinted(const Color& c, const Color& tint, float alpha = 1);

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
  SOLVANE_COMPONENT(Image, Graphic)

  std::string sprite;  // asset path; empty draws a plain rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0: from the left / bottom
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The drawn fraction of a Filled image, always within 0..1.
  float fillAmount() const;
  // Clamps to 0..1; a value that is not a number counts as 0.
  void SetFillAmount(float value);

 private:
  friend struct ImageFields;
  float fillAmount_ = 1;
};

}  // namespace solvane::ui

namespace solvane {

template <>
struct FieldCodec<ui::ImageType> : NoRemap {
  static bool Read(const Json& j, ui::ImageType& out, FieldContext& ctx);
  static Json Write(const ui::ImageType& v);
};
template <>
struct FieldCodec<ui::FillMethod> : NoRemap {
  static bool Read(const Json& j, ui::FillMethod& out, FieldContext& ctx);
  static Json Write(const ui::FillMethod& v);
};

}  // namespace solvane
