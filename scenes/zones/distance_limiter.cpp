/*
 * Passes a trigger's limit to the main camera's FarViewLimit when the player enters, and 0 when
 * the player leaves. Colliders without the "Player" tag are ignored.
 */
#include "scenes/zones/distance_limiter.h"

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "vr/far_view_limit.h"

namespace solvane {

SOLVANE_REGISTER(DistanceLimiter) { t.Field("distanceLimit", &DistanceLimiter::distanceLimit); }

namespace {
// Looks the camera up at each call and does nothing if it or its FarViewLimit is absent.
void SetCameraLimit(float limit) {
  SceneNode* camera = Engine::Current().FindWithTag("MainCamera");
  if (auto* farView = camera ? camera->GetComponent<FarViewLimit>() : nullptr) farView->distanceLimit = limit;
}
}  // namespace

void DistanceLimiter::OnTriggerEnter(Collider& other) {
  if (!other.node().CompareTag("Player")) return;
  Log::Info("Gracz wszedł w obszar wyzwalacza.");
  SetCameraLimit(distanceLimit);
}

void DistanceLimiter::OnTriggerExit(Collider& other) {
  if (!other.node().CompareTag("Player")) return;
  Log::Info("Gracz opuścił obszar wyzwalacza.");
  SetCameraLimit(0);
}

}  // namespace solvane
