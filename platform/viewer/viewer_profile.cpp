#include "platform/viewer/viewer_profile.h"

#include <fmt/format.h>

#include <cmath>

namespace solvane::viewer {

const std::vector<ViewerProfile>& BuiltInProfiles() {
  static const std::vector<ViewerProfile> profiles = {
      ViewerProfile{},
      ViewerProfile{"Generic", "Folding viewer v1", 0.060f, 0.042f, 0.035f, 0.441f, 0.156f, 40},
      ViewerProfile{"Generic", "VR Box", 0.062f, 0.045f, 0.037f, 0.25f, 0.20f, 50},
  };
  return profiles;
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
    if (!std::isfinite(v) || v < r.min || v > r.max)
      return fail(fmt::format("'{}' is {} but must lie in {}..{}", r.key, v, r.min, r.max));
    p.*r.member = v;
  }
  return p;
}

}  // namespace solvane::viewer
