/*
 * Turns half the screen's width and height in pixels into a ray, through a given camera or through
 * the main one.
 */
#include "platform/thirdperson/aim_ray.h"

#include "platform/core/screen.h"
#include "platform/render/camera.h"

namespace solvane::thirdperson {

Ray ScreenCentreRay(const Camera& camera) {
  return camera.ScreenPointToRay({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f, 0});
}

std::optional<Ray> ScreenCentreRay() {
  if (const Camera* cam = Camera::main()) return ScreenCentreRay(*cam);
  return std::nullopt;
}

}  // namespace solvane::thirdperson
