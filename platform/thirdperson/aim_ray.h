#pragma once
// The aim of a third-person view: the ray from the main camera through the
// centre of the screen. In the viewer the main camera follows the head, so
// this is the gaze; flat it is where the crosshair of the follow camera is.

#include <optional>

#include "platform/physics/physics.h"

namespace solvane {
class Camera;
}

namespace solvane::thirdperson {

Ray ScreenCentreRay(const Camera& camera);
// None when there is no main camera.
std::optional<Ray> ScreenCentreRay();

}  // namespace solvane::thirdperson
