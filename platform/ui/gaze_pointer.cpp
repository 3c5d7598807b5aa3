/*
 * Holds one installed gaze pointer and one scripted point in function-local statics, and turns a
 * gaze ray into a panel pixel by intersecting it with the panel's plane. SetGazePointer stores the
 * pointer and registers a ray provider that looks it up again at every call, so the provider holds
 * no copy. PanelScreenScope writes the panel's pixel size into the shared Screen state and
 * restores the earlier state when it ends, so scopes must nest.
 */
#include "platform/ui/gaze_pointer.h"

#include <cmath>

namespace solvane::ui {

namespace {

std::optional<GazePointer>& Installed() {
  static std::optional<GazePointer> pointer;
  return pointer;
}

std::optional<glm::vec2>& Scripted() {
  static std::optional<glm::vec2> point;
  return point;
}

}  // namespace

GazePanel GazePanel::InFrontOf(glm::vec3 eye, glm::vec3 forward, glm::ivec2 pixels, float distance,
                               float horizontalDegrees) {
  glm::vec3 level(forward.x, 0, forward.z);
  // Looking straight up or down: any level direction will do, +z as the engine's forward.
  level = glm::length(level) > 1e-5f ? glm::normalize(level) : glm::vec3(0, 0, 1);
  GazePanel p;
  p.center = eye + level * distance;
  p.up = {0, 1, 0};
  // The engine's frame is left-handed: right = up x forward.
  p.right = glm::normalize(glm::cross(p.up, level));
  // At least one pixel each way, since the height below divides by the pixel width.
  p.pixels = glm::max(pixels, glm::ivec2(1));
  // Half the width over the distance is the tangent of half the angle: 60 degrees at 2.5 gives
  // about 2.89, and 1280x720 pixels then give a height of about 1.62.
  const float width = 2 * distance * std::tan(glm::radians(horizontalDegrees) * 0.5f);
  p.size = {width, width * float(p.pixels.y) / float(p.pixels.x)};
  return p;
}

std::optional<glm::vec2> PanelPointOf(const GazePanel& panel, const PointerRay& ray) {
  // The normal's sign does not matter: it appears in both the numerator and the denominator of
  // `t`.
  const glm::vec3 normal = glm::cross(panel.right, panel.up);
  const float along = glm::dot(ray.direction, normal);
  if (std::fabs(along) < 1e-6f) return std::nullopt;
  const float t = glm::dot(panel.center - ray.origin, normal) / along;
  if (t <= 0) return std::nullopt;
  const glm::vec3 rel = ray.origin + ray.direction * t - panel.center;
  // The centre maps to 0.5, so a hit there on 1280x720 pixels returns (640, 360).
  const glm::vec2 uv(glm::dot(rel, panel.right) / panel.size.x + 0.5f,
                     glm::dot(rel, panel.up) / panel.size.y + 0.5f);
  if (uv.x < 0 || uv.x > 1 || uv.y < 0 || uv.y > 1) return std::nullopt;
  return uv * glm::vec2(panel.pixels);
}

void SetGazePointer(std::optional<GazePointer> pointer) {
  const bool had = Installed().has_value();
  Installed() = std::move(pointer);
  // Otherwise an old scripted point would come back with the next pointer installed.
  if (!Installed()) Scripted().reset();
  if (Installed()) {
    SetPointerRayProvider([](glm::vec2) -> std::optional<PointerRay> {
      const GazePointer* g = CurrentGazePointer();
      return g && g->gazeRay ? g->gazeRay() : std::nullopt;
    });
  } else if (had) {
    // Cleared only if a pointer was installed, so a needless removal leaves another provider in
    // place.
    SetPointerRayProvider(nullptr);
  }
}

void SetScriptedPanelPoint(std::optional<glm::vec2> point) { Scripted() = point; }

std::optional<glm::vec2> ScriptedPanelPoint() { return Installed() ? Scripted() : std::nullopt; }

const GazePointer* CurrentGazePointer() { return Installed() ? &*Installed() : nullptr; }

std::optional<glm::vec2> GazePanelPoint() {
  const GazePointer* g = CurrentGazePointer();
  if (!g || !g->gazeRay) return std::nullopt;
  const std::optional<PointerRay> ray = g->gazeRay();
  return ray ? PanelPointOf(g->panel, *ray) : std::nullopt;
}

PanelScreenScope::PanelScreenScope() {
  if (const GazePointer* g = CurrentGazePointer()) {
    saved_ = Screen::State();
    Screen::State().width = g->panel.pixels.x;
    Screen::State().height = g->panel.pixels.y;
  }
}

// The initializer saves the state before the body overwrites it.
PanelScreenScope::PanelScreenScope(glm::ivec2 pixels) : saved_(Screen::State()) {
  Screen::State().width = pixels.x;
  Screen::State().height = pixels.y;
}

PanelScreenScope::~PanelScreenScope() {
  if (saved_) Screen::State() = *saved_;
}

}  // namespace solvane::ui
