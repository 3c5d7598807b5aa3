/*
 * Registers the canvas components, reads and writes their enums by name, selects the root canvases
 * and works out the pixels per canvas unit. Canvas::scaleFactor takes the screen's size and leaves
 * the calculation to the CanvasScaler on its node.
 */
#include "platform/ui/canvas.h"

#include <array>
#include <cmath>

#include "platform/core/screen.h"
#include "platform/text/named_enum.h"
#include "platform/ui/rect_transform.h"

namespace solvane {

namespace {
// Names stand in the order of the enumerators; the codecs hand over just the value and this table,
// so keep both in step.
constexpr std::array<std::string_view, 3> kRenderModes = {"ScreenSpaceOverlay", "ScreenSpaceCamera",
                                                          "WorldSpace"};
constexpr std::array<std::string_view, 2> kScaleModes = {"ConstantPixelSize", "ScaleWithScreenSize"};
}  // namespace

bool FieldCodec<ui::RenderMode>::Read(const Json& j, ui::RenderMode& out, FieldContext& ctx) {
  return ui::ReadNamedEnum(j, out, ctx, kRenderModes);
}
Json FieldCodec<ui::RenderMode>::Write(const ui::RenderMode& v) {
  return ui::WriteNamedEnum(v, kRenderModes);
}
bool FieldCodec<ui::ScaleMode>::Read(const Json& j, ui::ScaleMode& out, FieldContext& ctx) {
  return ui::ReadNamedEnum(j, out, ctx, kScaleModes);
}
Json FieldCodec<ui::ScaleMode>::Write(const ui::ScaleMode& v) { return ui::WriteNamedEnum(v, kScaleModes); }

}  // namespace solvane

namespace solvane::ui {

SOLVANE_REGISTER(Canvas) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortingOrder", &Canvas::sortingOrder);
}

SOLVANE_REGISTER(CanvasScaler) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.Field("scaleFactor", &CanvasScaler::scaleFactor);
  t.Field("referenceResolution", &CanvasScaler::referenceResolution);
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

SOLVANE_REGISTER(GraphicRaycaster) {}

std::vector<Canvas*> RootCanvases(const Engine& engine) {
  std::vector<Canvas*> out = engine.FindObjectsOfType<Canvas>();
  std::erase_if(out, [](Canvas* c) {
    const SceneNode& n = c->node();
    // Only the first canvas on a node counts, so a node's tree is not listed twice.
    return n.GetComponent<Canvas>() != c || !c->enabled() || RootCanvasNodeOf(n) != &n;
  });
  return out;
}

// Compares nodes alone: two canvases on one root node both answer true, while RootCanvases keeps
// the first.
bool Canvas::isRootCanvas() const { return RootCanvasNodeOf(node()) == &node(); }

float Canvas::scaleFactor() const {
  const CanvasScaler* scaler = GetComponent<CanvasScaler>();
  // A world-space canvas ignores its scaler, as its size does not depend on the screen's pixels.
  if (!scaler || renderMode == RenderMode::WorldSpace) return 1.0f;
  const Rect screen = ScreenRect();
  return scaler->ScaleFor(screen.size());
}

float CanvasScaler::ScaleFor(glm::vec2 screen) const {
  float s = 1;
  if (uiScaleMode == ScaleMode::ConstantPixelSize) {
    // The other mode needs positive sizes for its logarithms; without them s stays 1.
    s = scaleFactor;
  } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
    // Blend in log space so that a match of 0.5 treats halving and doubling alike.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For a 1600x300 screen against 800x600, w is 1 and h is -1. A match of 0.5 gives 2^0 = 1,
    // where averaging the factors 2 and 0.5 would give 1.25.
    s = std::exp2(w + (h - w) * m);
  }
  // A zero or broken factor would collapse every rectangle to a point.
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

}  // namespace solvane::ui
