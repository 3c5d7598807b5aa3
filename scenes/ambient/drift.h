#pragma once
// Things that move on their own at a steady rate along their own axes: a
// drifting camera (or any object), drifting clouds and the turning sun.

#include "platform/scene/engine.h"

namespace solvane {

class CameraControl : public Behaviour {
  SOLVANE_COMPONENT(CameraControl, Behaviour)

  float cameraMoveSpeed_x = 0;  // units per second
  float cameraMoveSpeed_y = 0;
  float cameraMoveSpeed_z = 0;

  void Update() override;
};

class CloudsControl : public Behaviour {
  SOLVANE_COMPONENT(CloudsControl, Behaviour)

  float cloudsMoveSpeed_x = 0;  // units per second
  float cloudsMoveSpeed_z = 0;

  void Update() override;
};

class SunControl : public Behaviour {
  SOLVANE_COMPONENT(SunControl, Behaviour)

  float sunRotationSpeed_x = 0;  // degrees per second
  float sunRotationSpeed_y = 0;

  void Update() override;
};

}  // namespace solvane
