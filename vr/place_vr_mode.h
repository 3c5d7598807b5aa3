#pragma once
// A place opens the way the player set "VRMode": flat when VR is off, in the
// viewer when it is on. The hub's switch (VRManager) decides there; a place
// reached any other way (a direct start, a return from a paused ad) would keep
// whatever the displays were doing. A missing key counts as on, the value a
// first run writes.

#include "platform/scene/engine.h"

namespace solvane {

class PlaceVRMode : public Behaviour {
  SOLVANE_COMPONENT(PlaceVRMode, Behaviour)

  void Start() override;
};

}  // namespace solvane
