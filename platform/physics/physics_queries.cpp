// Rays and overlap tests on the physics world.

#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world_parts.h"

namespace solvane::physics_detail {

// ---- queries ---------------------------------------------------------------------------

std::vector<Hit> World::RayHits(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                const QueryFilter& filter, bool all) {
  std::vector<Hit> out;
  float len = glm::length(direction);
  // The negated comparisons also turn away NaN, for which every ordered comparison is false; an
  // infinite maxDistance passes and is cut to a finite length below.
  if (!(len > 1e-8f) || !(maxDistance > 0) || std::isnan(maxDistance)) return out;
  glm::vec3 dir = direction / len;
  // Must come before the bounds are read: fresh colliders join the broadphase here, and a ray cut
  // to older bounds could stop short of them.
  SyncIfStale();
  // An unlimited ray ends just past the farthest corner of everything there is.
  float length = maxDistance;
  btVector3 lo, hi;
  broadphase_.getBroadphaseAabb(lo, hi);
  float reach = 1.0f;
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i choose low or high per axis: i = 5 gives hi x, lo y, hi z.
    glm::vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    reach = std::max(reach, glm::length(corner - origin) + 1.0f);
  }
  length = std::min({length, reach, kMaxRayLength});
  RayCollector ray;
  ray.filter = filter;
  ray.origin = origin;
  ray.all = all;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  world_.rayTest(from, to, ray);
  for (auto& [p, h] : ray.hits) {
    // The collector keeps fractions of the shortened ray, not of maxDistance: 0.25 on a ray cut to
    // 20 units is a distance of 5.
    float d = float(h.first) * length;
    out.push_back(Hit{p, d, origin + dir * d, ToGlm(h.second)});
  }
  return out;
}

bool World::SphereOverlaps(const glm::vec3& center, float radius, const QueryFilter& filter) {
  if (!(radius > 0)) return false;
  SyncIfStale();
  btSphereShape sphere(radius);
  // The probe is never added to the world, so it and its shape can live on the stack for this one
  // test.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector overlap;
  overlap.filter = filter;
  world_.contactTest(&probe, overlap);
  return overlap.found;
}

}  // namespace solvane::physics_detail
