#include "platform/ui/image_fill.h"

#include <algorithm>
#include <cmath>

namespace solvane::ui {

namespace {

constexpr float kPi = 3.14159265358979f;

// Where the ray from `pivot` (inside or on the rectangle) at `angle` leaves it.
glm::vec2 Exit(const Rect& r, glm::vec2 pivot, float angle) {
  const glm::vec2 d(std::cos(angle), std::sin(angle));
  float t = 1e30f;
  if (d.x > 1e-6f) t = std::min(t, (r.max.x - pivot.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (r.min.x - pivot.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (r.max.y - pivot.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (r.min.y - pivot.y) / d.y);
  return pivot + d * std::max(t, 0.0f);
}

// The pie slice from `start` turning by `sweep` radians (negative: clockwise),
// as a fan about the pivot, broken at every corner the sweep passes.
void Slice(const Rect& r, glm::vec2 pivot, float start, float sweep, std::vector<glm::vec2>& out) {
  std::vector<float> steps{0, 1};
  const glm::vec2 corners[] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  for (glm::vec2 c : corners) {
    const glm::vec2 d = c - pivot;
    if (glm::length(d) < 1e-6f) continue;
    // The corner's angle as a fraction of the sweep, measured the way the sweep turns.
    float a = std::atan2(d.y, d.x) - start;
    if (sweep < 0) a = -a;
    a = std::fmod(a, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    const float f = a / std::fabs(sweep);
    if (f > 0 && f < 1) steps.push_back(f);
  }
  std::sort(steps.begin(), steps.end());
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    out.push_back(pivot);
    out.push_back(Exit(r, pivot, start + sweep * steps[i]));
    out.push_back(Exit(r, pivot, start + sweep * steps[i + 1]));
  }
}

}  // namespace

std::vector<FillVertex> FillTriangles(const Image& image, const Rect& rect) {
  std::vector<glm::vec2> points;
  const float f = image.type == ImageType::Filled ? image.fillAmount() : 1.0f;
  if (f <= 0 || rect.width() <= 0 || rect.height() <= 0) return {};
  Rect part = rect;
  const int origin = image.fillOrigin;
  const bool radial = image.type == ImageType::Filled && image.fillMethod != FillMethod::Horizontal &&
                      image.fillMethod != FillMethod::Vertical;
  if (!radial || f >= 1) {
    if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Horizontal) {
      if (origin == 0)
        part.max.x = rect.min.x + rect.width() * f;
      else
        part.min.x = rect.max.x - rect.width() * f;
    } else if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Vertical) {
      if (origin == 0)
        part.max.y = rect.min.y + rect.height() * f;
      else
        part.min.y = rect.max.y - rect.height() * f;
    }
    const glm::vec2 a = part.min, b{part.max.x, part.min.y}, c = part.max, d{part.min.x, part.max.y};
    points = {a, b, c, a, c, d};
  } else {
    // Directions are angles from +x, counter-clockwise; `inward` points from the pivot into the rectangle.
    glm::vec2 pivot = rect.center();
    float inward = 0, turn = 2 * kPi;
    const int o = std::clamp(origin, 0, 3);
    if (image.fillMethod == FillMethod::Radial360) {
      const float starts[] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
      inward = starts[o];
    } else if (image.fillMethod == FillMethod::Radial180) {
      const glm::vec2 edges[] = {{rect.center().x, rect.min.y},
                                 {rect.min.x, rect.center().y},
                                 {rect.center().x, rect.max.y},
                                 {rect.max.x, rect.center().y}};
      const float normals[] = {kPi / 2, 0, -kPi / 2, kPi};
      pivot = edges[o];
      inward = normals[o];
      turn = kPi;
    } else {
      const glm::vec2 cornersAt[] = {rect.min, {rect.min.x, rect.max.y}, rect.max, {rect.max.x, rect.min.y}};
      const float diagonals[] = {kPi / 4, -kPi / 4, -3 * kPi / 4, 3 * kPi / 4};
      pivot = cornersAt[o];
      inward = diagonals[o];
      turn = kPi / 2;
    }
    // A partial turn starts along the pivot's edge: half the turn before the inward direction.
    const float half = turn >= 2 * kPi ? 0 : turn / 2;
    const bool clockwise = image.fillClockwise;
    const float start = clockwise ? inward + half : inward - half;
    Slice(rect, pivot, start, (clockwise ? -turn : turn) * f, points);
  }
  std::vector<FillVertex> out;
  out.reserve(points.size());
  for (glm::vec2 p : points) out.push_back({p, (p - rect.min) / rect.size()});
  return out;
}

}  // namespace solvane::ui
