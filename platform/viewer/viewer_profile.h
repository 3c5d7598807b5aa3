#pragma once
// A viewer profile: the lens and screen parameters of one phone-VR headset, as
// the scan of the code printed on the viewer gives them. Saved as JSON in the
// data directory; the front end reads them for the eye views and lens distortion.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace solvane::viewer {

struct ViewerProfile {
  std::string vendor = "Generic";
  std::string model = "Folding viewer v2";
  float interLensDistance = 0.064f;     // metres between the lens centres
  float screenToLensDistance = 0.039f;  // metres
  float trayToLensDistance = 0.035f;    // metres from the phone's resting edge to the lens centres
  float distortionK1 = 0.34f;           // radial distortion r' = r (1 + k1 r^2 + k2 r^4)
  float distortionK2 = 0.55f;
  float fieldOfView = 60;  // degrees from the lens axis to the edge of the view

  friend bool operator==(const ViewerProfile&, const ViewerProfile&) = default;
};

// The profiles the scan flow offers, the default first.
const std::vector<ViewerProfile>& BuiltInProfiles();

nlohmann::json ToJson(const ViewerProfile& profile);
// Empty, with the reason in `error`, when a field is missing, of the wrong type
// or out of its physical range.
std::optional<ViewerProfile> ProfileFromJson(const nlohmann::json& j, std::string* error = nullptr);

}  // namespace solvane::viewer
