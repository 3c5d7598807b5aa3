/*
 * Moves an object around its starting point by adding two layers of wandering noise per axis.
 * Start records the position and builds the four noises that Update dereferences, so it has to run
 * first. Update offsets from the recorded position, not from the last one, so the shake cannot add
 * up to a drift.
 */
#include "scenes/ambient/camera_shake.h"

namespace solvane {

SOLVANE_REGISTER(CameraShake) {
  using C = CameraShake;
  t.Field("initPos", &C::initPos);
  t.Field("bigRadius", &C::bigRadius);
  t.Field("bigSpeed", &C::bigSpeed);
  t.Field("smallRadius", &C::smallRadius);
  t.Field("smallSpeed", &C::smallSpeed);
}

void CameraShake::Start() {
  myTransform = &transform();
  initPos = myTransform->position();
  // The speeds are copied into the noises here, so a later change to them has no effect, while the
  // radii are read anew in each Update.
  noiseBigX.emplace(bigSpeed);
  noiseBigY.emplace(bigSpeed);
  noiseSmallX.emplace(smallSpeed);
  noiseSmallY.emplace(smallSpeed);
}

void CameraShake::Update() {
  // With noise of about -1..1 and the default radii, x strays at most about 3 + 0.5 = 3.5 units
  // from the start.
  const float x = noiseBigX->Update() * bigRadius + noiseSmallX->Update() * smallRadius;
  const float y = noiseBigY->Update() * bigRadius + noiseSmallY->Update() * smallRadius;
  myTransform->SetPosition({initPos.x + x, initPos.y + y, initPos.z});
}

}  // namespace solvane
