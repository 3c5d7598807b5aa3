/*
 * Answers scene queries by passing them to the current engine's physics world and turning its
 * internal hits into collider and node results. Each call looks the world up afresh; when there is
 * none, queries report no hit and synchronising does nothing. The screen ray is separate: it needs
 * only a camera transform and the view's dimensions.
 */
#include "platform/physics/physics.h"

#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/scene/transform.h"

namespace solvane {

using physics_detail::World;

namespace {

physics_detail::QueryFilter Filter(int layerMask, QueryTriggerInteraction triggers) {
  physics_detail::QueryFilter f;
  f.layerMask = layerMask;
  // Ignore fails both tests, so it leaves triggers out whatever the global switch says.
  f.triggers = triggers == QueryTriggerInteraction::Collide ||
               (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
  return f;
}

RaycastHit ToHit(const physics_detail::Hit& h) {
  RaycastHit r;
  r.collider = h.proxy->owner;
  // The node is reached through the proxy's owner, so a hit has to be converted while its collider
  // still exists.
  r.node = &h.proxy->owner->node();
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  return r;
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers) {
  World* w = World::ForCurrent(false);
  if (!w) return std::nullopt;
  auto hits = w->RayHits(origin, direction, maxDistance, Filter(layerMask, triggers), false);
  if (hits.empty()) return std::nullopt;
  return ToHit(hits.front());
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  World* w = World::ForCurrent(false);
  if (!w) return out;
  for (auto& h : w->RayHits(origin, direction, maxDistance, Filter(layerMask, triggers), true))
    out.push_back(ToHit(h));
  return out;
}

bool Physics::CheckSphere(const glm::vec3& position, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
  World* w = World::ForCurrent(false);
  return w && w->SphereOverlaps(position, radius, Filter(layerMask, triggers));
}

void Physics::SyncTransforms() {
  if (World* w = World::ForCurrent(false)) {
    w->EnsureAttachments();
    w->SyncAll();
  }
}

uint64_t Physics::synchronisedCount() {
  World* w = World::ForCurrent(false);
  return w ? w->synchronisedCount() : 0;
}

Ray ScreenPointToRay(const Transform& camera, float verticalFieldOfViewDeg, const glm::vec2& screenSize,
                     const glm::vec2& screenPoint) {
  Ray ray;
  ray.origin = camera.position();
  // A zero or negative dimension becomes 1, which keeps the divisions below finite.
  float w = screenSize.x > 0 ? screenSize.x : 1, h = screenSize.y > 0 ? screenSize.y : 1;
  float tanHalf = std::tan(glm::radians(verticalFieldOfViewDeg) * 0.5f);
  // Maps pixels to -1..1 and scales by the view's half extents at distance 1 along local +z. For
  // an 800 by 600 screen, a 90 degree field and the point (800, 300), tanHalf is 1, x is 1.333 and
  // y is 0, giving the local direction (0.8, 0, 0.6) once normalised.
  float x = (2 * screenPoint.x / w - 1) * tanHalf * (w / h);
  float y = (2 * screenPoint.y / h - 1) * tanHalf;
  ray.direction = glm::normalize(camera.rotation() * glm::vec3(x, y, 1));
  return ray;
}

}  // namespace solvane
