/*
 * Decides which colliders a Bullet query may report and gathers what it reports. Each collector's
 * needsCollision turns a broadphase object back into its ColliderProxy through AsCollider and
 * turns away unwanted ones before the exact test; addSingleResult then records what is left. The
 * ray and overlap collectors share the Accepts filter, while PassCollector borrows the trigger
 * rules of TouchCollector. Filter, origin and self must be set before the query starts, because
 * needsCollision reads them.
 */
#pragma once
// What the physics world's files share: the broadphase groups, the tags Bullet's
// objects carry back to their proxies, the query filter's test and the result
// collectors of Bullet's queries. Private to platform/physics.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"

namespace solvane::physics_detail {


// Broadphase groups: simulated bodies meet static obstacles, controllers and
// each other; everything else (triggers, colliders of bodies) forms no pairs
// and is found only by queries and trigger tests.
constexpr int kGroupSim = 1 << 6;
constexpr int kGroupStatic = 1 << 7;
constexpr int kGroupQuery = 1 << 8;
constexpr int kGroupController = 1 << 9;
constexpr int kBodyTag = 0x5b0d1;
constexpr float kMaxRayLength = 1.0e6f;

// The owner is tested first because the layer is read through it. Triggers pass only when the
// filter asks for them.
inline bool Accepts(const ColliderProxy& p, const QueryFilter& f) {
  if (!p.inWorld || !p.owner) return false;
  if (p.trigger && !f.triggers) return false;
  return PhysicsLayers::InMask(p.owner->node().layer(), f.layerMask);
}

// A ray that starts inside a convex collider does not hit it.
inline bool Contains(const ColliderProxy& p, const glm::vec3& world) {
  // In the shape's own frame each case can test against a centred, unrotated solid.
  btVector3 l = p.object.getWorldTransform().invXform(ToBt(world));
  // A point on the surface counts as outside, so a ray starting there can still hit: with a half
  // extent of 0.5, x = 0.5 fails the test against 0.49999.
  constexpr float eps = 1e-5f;
  switch (p.shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<btBoxShape&>(*p.shape).getHalfExtentsWithMargin();
      return std::abs(l.x()) < h.x() - eps && std::abs(l.y()) < h.y() - eps && std::abs(l.z()) < h.z() - eps;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<btSphereShape&>(*p.shape).getRadius();
      return l.length() < r - eps;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto& c = static_cast<btCapsuleShape&>(*p.shape);
      int axis = c.getUpAxis();
      btVector3 q = l;
      // Shortens the axis part by the straight section, which leaves a plain sphere test. With
      // half height 1 and radius 0.5, a point 1.3 up the axis becomes 0.3 and is inside.
      q[axis] = std::max(btScalar(0), std::abs(q[axis]) - c.getHalfHeight());
      return q.length() < c.getRadius() - eps;
    }
    default:
      return false;
  }
}

// Gives a pair one key whatever its order: (7, 3) and (3, 7) both put 3 in the high half and 7 in
// the low. The cast must precede the shift, since 32 bits cannot be shifted by 32.
inline uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}


struct RayCollector : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  glm::vec3 origin{0};
  bool all = false;
  std::vector<std::pair<ColliderProxy*, std::pair<btScalar, btVector3>>> hits;

  bool needsCollision(btBroadphaseProxy* bp) const override {
    ColliderProxy* p = AsCollider(static_cast<btCollisionObject*>(bp->m_clientObject));
    return p && Accepts(*p, filter) && !Contains(*p, origin);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderProxy* p = AsCollider(r.m_collisionObject);
    if (!p) return m_closestHitFraction;
    // A local normal is a direction, so it takes the object's rotation but not its position.
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    if (all) {
      // A terrain reports each triangle it crosses; keep the nearest per collider.
      for (auto& h : hits)
        if (h.first == p) {
          if (r.m_hitFraction < h.second.first) h.second = {r.m_hitFraction, n};
          return m_closestHitFraction;
        }
      hits.push_back({p, {r.m_hitFraction, n}});
      // Set by hand because hasHit() looks at this pointer. The closest fraction is left alone, so
      // colliders further along are still reported; hits stay in order of arrival, not of
      // distance.
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
    if (r.m_hitFraction <= m_closestHitFraction) {
      // Shrinking the fraction lets Bullet skip whatever lies further away.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hits.assign(1, {p, {r.m_hitFraction, n}});
    }
    return m_closestHitFraction;
  }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const ColliderProxy* ignore = nullptr;
  bool found = false;

  bool needsCollision(btBroadphaseProxy* bp) const override {
    // One touching contact settles the answer, so the remaining candidates are refused.
    if (found) return false;
    ColliderProxy* p = AsCollider(static_cast<btCollisionObject*>(bp->m_clientObject));
    return p && p != ignore && Accepts(*p, filter);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet may also report points with a gap between the shapes; those have a positive distance.
    if (cp.getDistance() <= 0) found = true;
    return 0;
  }
};

// Who a moving trigger participant touches.
struct TouchCollector : btCollisionWorld::ContactResultCallback {
  const ColliderProxy* self = nullptr;
  std::vector<ColliderProxy*> touched;

  bool needsCollision(btBroadphaseProxy* bp) const override {
    ColliderProxy* p = AsCollider(static_cast<btCollisionObject*>(bp->m_clientObject));
    if (!p || p == self || !p->inWorld) return false;
    if (!self->trigger && !p->trigger) return false;
    // Colliders of the same body do not touch each other. The null check keeps two colliders
    // without a body from passing as one body.
    return !(self->body && self->body == p->body);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > 0) return 0;
    // Self can be on either side of the reported pair.
    const btCollisionObject* other =
        a->getCollisionObject() == &self->object ? b->getCollisionObject() : a->getCollisionObject();
    ColliderProxy* p = AsCollider(other);
    if (p && std::find(touched.begin(), touched.end(), p) == touched.end()) touched.push_back(p);
    return 0;
  }
};

// Everything a fast trigger participant passed through during the step.
struct PassCollector : btCollisionWorld::ConvexResultCallback {
  // Only the pair rules are used; rules.self must be set before the sweep, and rules.touched stays
  // empty.
  TouchCollector rules;
  std::vector<std::pair<btScalar, ColliderProxy*>> passed;

  bool needsCollision(btBroadphaseProxy* bp) const override { return rules.needsCollision(bp); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    // The unchanged fraction returned below keeps the sweep from stopping at the first hit. Unlike
    // in TouchCollector, a collider reported twice is listed twice.
    if (ColliderProxy* p = AsCollider(r.m_hitCollisionObject)) passed.push_back({r.m_hitFraction, p});
    return m_closestHitFraction;
  }
};

}  // namespace solvane::physics_detail
