#pragma once
// A viewer profile: the lens and screen parameters of one phone-VR headset, as
// the scan of the code printed on the viewer gives them. Saved as JSON in the
// data directory; the front end reads them for the eye views and lens distortion.

#include <glm/glm.hpp>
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

// The phone's screen in metres: its pixels over its density where that gives a
// phone's size. A desktop window's density says nothing of a viewer, so there
// the screen is taken as the one whose eye halves centre on the profile's lenses.
struct ScreenMetres {
  float width = 0.128f, height = 0.072f;
  bool physical = false;  // false: the lenses sit in the middle of their halves
};
ScreenMetres PhoneScreen(const ViewerProfile& profile, int widthPixels, int heightPixels, float dpi);

// The lens's radial distortion: a point `r` (tangent of its angle off the lens
// axis, as drawn on the screen) is seen at r (1 + k1 r^2 + k2 r^4).
float DistortTan(const ViewerProfile& profile, float r);
// The inverse: where on the screen a point seen at `seen` must be drawn.
float UndistortTan(const ViewerProfile& profile, float seen);

// What one eye sees through its lens. Tangents of the angles off the lens axis
// (left and bottom negative); they differ per side where the lens is not
// centred on the eye's half of the screen, so each eye has its own asymmetric
// frustum, bounded by the profile's field of view.
struct EyeLens {
  float left = -1, right = 1, bottom = -1, top = 1;
  glm::vec2 centre{0.5f};  // the lens axis on the eye's half of the screen, 0..1 from its bottom left
  glm::vec2 screenTan{1};  // the size of the eye's half of the screen in screen tangents
  float maxTan = 1;        // tan of the field of view
};
// `eye` 0 is the left half of the screen, 1 the right.
EyeLens LensFor(const ViewerProfile& profile, ScreenMetres screen, int eye);
// The eye's projection (right-handed view space, looking down -z).
glm::mat4 EyeProjection(const EyeLens& lens, float nearPlane, float farPlane);

// The profiles the scan flow offers, the default first.
const std::vector<ViewerProfile>& BuiltInProfiles();

nlohmann::json ToJson(const ViewerProfile& profile);
// Empty, with the reason in `error`, when a field is missing, of the wrong type
// or out of its physical range.
std::optional<ViewerProfile> ProfileFromJson(const nlohmann::json& j, std::string* error = nullptr);

}  // namespace solvane::viewer
