/*
 * Moves or turns objects by a fixed rate times the frame's duration, so the pace does not depend
 * on the frame rate. The three behaviours share no state and need no Start: each Update reads its
 * speeds afresh, so a changed speed counts from the next frame. With the default speeds of 0 an
 * object stays put.
 */
#include "scenes/ambient/drift.h"

namespace solvane {

SOLVANE_REGISTER(CameraControl) {
  t.Field("cameraMoveSpeed_x", &CameraControl::cameraMoveSpeed_x);
  t.Field("cameraMoveSpeed_y", &CameraControl::cameraMoveSpeed_y);
  t.Field("cameraMoveSpeed_z", &CameraControl::cameraMoveSpeed_z);
}

SOLVANE_REGISTER(CloudsControl) {
  t.Field("cloudsMoveSpeed_x", &CloudsControl::cloudsMoveSpeed_x);
  t.Field("cloudsMoveSpeed_z", &CloudsControl::cloudsMoveSpeed_z);
}

SOLVANE_REGISTER(SunControl) {
  t.Field("sunRotationSpeed_x", &SunControl::sunRotationSpeed_x);
  t.Field("sunRotationSpeed_y", &SunControl::sunRotationSpeed_y);
}

void CameraControl::Update() {
  // At x speed 2 and a frame of 0.5 s this moves the object 1 unit along x.
  transform().Translate(glm::vec3(cameraMoveSpeed_x, cameraMoveSpeed_y, cameraMoveSpeed_z) *
                        Time().deltaTime);
}

void CloudsControl::Update() {
  const float dt = Time().deltaTime;
  // The clouds have no vertical speed, so the y step is always 0.
  transform().Translate({cloudsMoveSpeed_x * dt, 0, cloudsMoveSpeed_z * dt});
}

void SunControl::Update() {
  const float dt = Time().deltaTime;
  transform().Rotate(glm::vec3(sunRotationSpeed_x * dt, sunRotationSpeed_y * dt, 0));
}

}  // namespace solvane
