/*
 * Turns a headset's lens measurements into the numbers stereo drawing needs, and carries those
 * measurements to and from JSON. PhoneScreen settles the screen's size in metres, LensFor combines
 * it with a profile into one eye's view bounds, and EyeProjection makes a matrix of those. Angles
 * travel as tangents off the lens axis, so a length on the screen divided by the screen-to-lens
 * distance is already what DistortTan takes.
 */
#include "platform/viewer/viewer_profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace solvane::viewer {

const std::vector<ViewerProfile>& BuiltInProfiles() {
  // The rows after the default are filled by position, so they depend on the member order of
  // ViewerProfile.
  static const std::vector<ViewerProfile> profiles = {
      ViewerProfile{},
      ViewerProfile{"Generic", "Folding viewer v1", 0.060f, 0.042f, 0.035f, 0.441f, 0.156f, 40},
      ViewerProfile{"Generic", "VR Box", 0.062f, 0.045f, 0.037f, 0.25f, 0.20f, 50},
  };
  return profiles;
}

ScreenMetres PhoneScreen(const ViewerProfile& profile, int widthPixels, int heightPixels, float dpi) {
  const float w = float(std::max(widthPixels, 1)), h = float(std::max(heightPixels, 1));
  if (dpi > 0) {
    const float perPixel = 0.0254f / dpi;
    // 2400 pixels at 400 dpi give 0.152 m and count as a phone; 1280 pixels at 96 dpi give 0.339 m
    // and fall through to the profile's size.
    const float longSide = std::max(w, h) * perPixel;
    if (longSide >= 0.10f && longSide <= 0.17f) return {w * perPixel, h * perPixel, true};
  }
  const float width = 2 * profile.interLensDistance;
  return {width, width * h / w, false};
}

float DistortTan(const ViewerProfile& p, float r) {
  const float r2 = r * r;
  return r * (1 + p.distortionK1 * r2 + p.distortionK2 * r2 * r2);
}

float UndistortTan(const ViewerProfile& p, float seen) {
  // Newton's method from the undistorted guess; the polynomial rises steadily for the profiles' ranges.
  float r = seen;
  for (int i = 0; i < 20; ++i) {
    const float r2 = r * r;
    // The derivative of r + k1 r^3 + k2 r^5. Dividing by a nearly flat slope would throw the guess
    // far off, so the loop stops with the one it has.
    const float slope = 1 + 3 * p.distortionK1 * r2 + 5 * p.distortionK2 * r2 * r2;
    if (std::abs(slope) < 1e-6f) break;
    const float next = r - (DistortTan(p, r) - seen) / slope;
    if (std::abs(next - r) < 1e-7f) return next;
    r = next;
  }
  return r;
}

EyeLens LensFor(const ViewerProfile& p, ScreenMetres screen, int eye) {
  EyeLens lens;
  const float halfWidth = screen.width * 0.5f;
  // The lens centres lie half the lens separation either side of the screen's middle,
  // at the tray-to-lens height above the screen's bottom edge.
  const float fromMiddle = std::min(p.interLensDistance * 0.5f, halfWidth);
  // Measured from the left edge of the eye's own half, so the eyes mirror each other: a 0.1524 m
  // wide screen with lenses 0.064 m apart gives 0.0442 for the left eye and 0.032 for the right.
  const float x = eye == 0 ? halfWidth - fromMiddle : fromMiddle;
  const float y =
      screen.physical ? std::clamp(p.trayToLensDistance, 0.0f, screen.height) : screen.height * 0.5f;
  lens.centre = {x / halfWidth, y / screen.height};
  const float d = std::max(p.screenToLensDistance, 1e-3f);
  lens.maxTan = std::tan(glm::radians(std::clamp(p.fieldOfView, 1.0f, 89.0f)));
  // Takes an edge's distance from the lens axis to the tangent it is seen at, capped at the field
  // of view. With the default profile, 0.032 m becomes 0.82 and is seen at 1.21, while 0.0442 m
  // would be seen at 2.66 and stops at tan 60° = 1.73.
  auto seen = [&](float metres) { return std::min(DistortTan(p, metres / d), lens.maxTan); };
  lens.left = -seen(x);
  lens.right = seen(halfWidth - x);
  lens.bottom = -seen(y);
  lens.top = seen(screen.height - y);
  lens.screenTan = {halfWidth / d, screen.height / d};
  return lens;
}

// glm::frustum takes extents on the near plane, hence each tangent times the near distance.
glm::mat4 EyeProjection(const EyeLens& lens, float nearPlane, float farPlane) {
  return glm::frustum(lens.left * nearPlane, lens.right * nearPlane, lens.bottom * nearPlane,
                      lens.top * nearPlane, nearPlane, farPlane);
}

nlohmann::json ToJson(const ViewerProfile& p) {
  return {{"vendor", p.vendor},
          {"model", p.model},
          {"interLensDistance", p.interLensDistance},
          {"screenToLensDistance", p.screenToLensDistance},
          {"trayToLensDistance", p.trayToLensDistance},
          {"distortionK1", p.distortionK1},
          {"distortionK2", p.distortionK2},
          {"fieldOfView", p.fieldOfView}};
}

// The first bad field ends the call, so a partly read profile is not returned; `error` is written
// only on failure.
std::optional<ViewerProfile> ProfileFromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<ViewerProfile> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!j.is_object()) return fail("not a JSON object");
  ViewerProfile p;
  for (auto [key, member] :
       {std::pair{"vendor", &ViewerProfile::vendor}, std::pair{"model", &ViewerProfile::model}}) {
    if (!j.contains(key) || !j[key].is_string()) return fail(fmt::format("'{}' must be a text", key));
    p.*member = j[key].get<std::string>();
  }
  struct Range {
    const char* key;
    float ViewerProfile::*member;
    float min, max;
  };
  // Wide physical bounds: they keep nonsense (a negative distance, a 170° view)
  // out of the projection, not real viewers.
  const Range ranges[] = {
      {"interLensDistance", &ViewerProfile::interLensDistance, 0.03f, 0.1f},
      {"screenToLensDistance", &ViewerProfile::screenToLensDistance, 0.01f, 0.1f},
      {"trayToLensDistance", &ViewerProfile::trayToLensDistance, 0.0f, 0.1f},
      {"distortionK1", &ViewerProfile::distortionK1, -1.0f, 2.0f},
      {"distortionK2", &ViewerProfile::distortionK2, -1.0f, 2.0f},
      {"fieldOfView", &ViewerProfile::fieldOfView, 20.0f, 80.0f},
  };
  for (const Range& r : ranges) {
    if (!j.contains(r.key) || !j[r.key].is_number()) return fail(fmt::format("'{}' must be a number", r.key));
    const float v = j[r.key].get<float>();
    // NaN compares false with both bounds, so the range test alone would let it through.
    if (!std::isfinite(v) || v < r.min || v > r.max)
      return fail(fmt::format("'{}' is {} but must lie in {}..{}", r.key, v, r.min, r.max));
    p.*r.member = v;
  }
  return p;
}

}  // namespace solvane::viewer
