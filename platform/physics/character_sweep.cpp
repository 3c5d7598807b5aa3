// The character controller's move against the Bullet world: out of overlaps,
// then swept slides up, sideways and down, with the step climb tried first
// when grounded.

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"

namespace solvane::physics_detail {

namespace {

// Pushes a controller's capsule out of what it overlaps, to `clearance` away.
struct PenetrationCollector : btCollisionWorld::ContactResultCallback {
  const ColliderProxy* self = nullptr;
  const btCollisionObject* probe = nullptr;
  btScalar clearance = 0;
  btVector3 push{0, 0, 0};
  btScalar worst = 0;  // largest shortfall of the clearance seen

  bool needsCollision(btBroadphaseProxy* bp) const override {
    ColliderProxy* p = AsCollider(static_cast<btCollisionObject*>(bp->m_clientObject));
    return p && p != self && p->inWorld && !p->trigger;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    btScalar shortfall = clearance - cp.getDistance();
    if (shortfall <= worst) return 0;
    worst = shortfall;
    // The normal points from the second object towards the first.
    btVector3 n = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push = n * shortfall;
    return 0;
  }
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const ColliderProxy* self = nullptr;
  btVector3 direction{0, 0, 0};
  btVector3 normal{0, 0, 0};
  const btCollisionObject* object = nullptr;
  bool hit = false;

  bool needsCollision(btBroadphaseProxy* bp) const override {
    ColliderProxy* p = AsCollider(static_cast<btCollisionObject*>(bp->m_clientObject));
    return p && p != self && p->inWorld && !p->trigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A sweep that starts touching may give no normal: it then blocks straight on.
    if (n.length2() > 1e-12f)
      n.normalize();
    else
      n = -direction;
    // Surfaces the move goes away from do not block it.
    if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
      object = r.m_hitCollisionObject;
      hit = true;
    }
    return m_closestHitFraction;
  }
};

}  // namespace

void World::Depenetrate(const ColliderProxy& self, btConvexShape& shape, glm::vec3& center, float clearance) {
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  for (int i = 0; i < 4; ++i) {
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    PenetrationCollector pen;
    pen.self = &self;
    pen.probe = &probe;
    pen.clearance = clearance;
    pen.m_closestDistanceThreshold = clearance;
    world_.contactTest(&probe, pen);
    if (pen.worst <= 1e-5f) return;
    center += ToGlm(pen.push);
  }
}

uint32_t World::Slide(const ColliderProxy& self, btConvexShape& shape, glm::vec3& center, glm::vec3 motion,
                      SlideMode mode, float skin, float walkableY, bool* landedSteep,
                      std::vector<PushContact>* pushed) {
  uint32_t flags = 0;
  const glm::vec3 intended = motion;
  for (int iteration = 0; iteration < 4; ++iteration) {
    float len = glm::length(motion);
    if (len < 1e-6f) break;
    glm::vec3 dir = motion / len;
    // The sweep reaches `skin` further, so surfaces within the skin count as touched.
    SweepCollector sweep;
    sweep.self = &self;
    sweep.direction = ToBt(dir);
    btTransform from(btQuaternion::getIdentity(), ToBt(center));
    btTransform to(btQuaternion::getIdentity(), ToBt(center + dir * (len + skin)));
    world_.convexSweepTest(&shape, from, to, sweep, 0);
    if (!sweep.hit) {
      center += motion;
      break;
    }
    float travel = float(sweep.m_closestHitFraction) * (len + skin);
    float moved = std::clamp(travel - skin, 0.0f, len);
    center += dir * moved;
    glm::vec3 n = ToGlm(sweep.normal);
    if (pushed)
      if (ColliderProxy* q = AsCollider(sweep.object); q && q->body) pushed->push_back({q->body, n});
    bool walkable = n.y >= walkableY;
    if (n.y > 0.05f)
      flags |= kCollidedBelow;
    else if (n.y < -0.05f)
      flags |= kCollidedAbove;
    else
      flags |= kCollidedSides;
    if (mode == SlideMode::Down) {
      if (walkable) break;
      if (landedSteep && n.y > 0.05f) *landedSteep = true;
    }
    glm::vec3 left = dir * (len - moved);
    // Too steep to climb: it acts as a wall for the sideways part of the move.
    if (mode == SlideMode::Side && !walkable && n.y > 0) {
      glm::vec3 flat(n.x, 0, n.z);
      if (glm::length(flat) > 1e-4f) n = glm::normalize(flat);
    }
    motion = left - n * glm::dot(left, n);
    if (glm::dot(motion, intended) <= 0) break;
  }
  return flags;
}

uint32_t World::MoveController(CharacterController& cc, const glm::vec3& motion) {
  ColliderProxy* p = cc.proxy_;
  Transform& t = cc.transform();
  if (!p) {
    t.SetPosition(t.position() + motion);
    return kCollidedNone;
  }
  ++busy_;
  SyncIfStale();
  SyncCollider(*p);
  auto& shape = static_cast<btConvexShape&>(*p->shape);
  // A walk put somewhere else by code since its last move starts again there.
  const btTransform& here = p->object.getWorldTransform();
  if (!p->walked || (here.getOrigin() - p->walkTo.getOrigin()).length2() > 1e-8f) p->walkFrom = here;
  const glm::vec3 offset = ToGlm(p->offset.getOrigin());
  const glm::vec3 start = t.position() + offset;
  float skin = std::clamp(cc.skinWidth, 1e-3f, std::max(1e-3f, cc.radius * 0.5f));
  float walkableY = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f))) - 1e-4f;
  glm::vec3 center = start;
  // Out of anything closer than half the skin, so that sweeps start clear of surfaces.
  Depenetrate(*p, shape, center, skin * 0.5f);
  glm::vec3 side(motion.x, 0, motion.z);
  float up = std::max(motion.y, 0.0f), down = std::min(motion.y, 0.0f);
  uint32_t flags = 0;
  bool done = false;
  std::vector<PushContact> pushed;
  // On the ground and not rising: lift by the step height, move, then settle back down.
  if (cc.isGrounded() && motion.y <= 0 && cc.stepOffset > 0 && glm::length(side) > 1e-6f) {
    glm::vec3 c = center;
    bool steep = false;
    uint32_t f =
        Slide(*p, shape, c, {0, cc.stepOffset, 0}, SlideMode::Up, skin, walkableY, nullptr) & kCollidedAbove;
    float rise = c.y - center.y;
    f |= Slide(*p, shape, c, side, SlideMode::Side, skin, walkableY, nullptr, &pushed);
    f |= Slide(*p, shape, c, {0, down - rise, 0}, SlideMode::Down, skin, walkableY, &steep);
    if (!steep) {
      center = c;
      flags = f;
      done = true;
    } else {
      pushed.clear();  // that attempt is not the move made
    }
  }
  if (!done) {
    if (up > 0) flags |= Slide(*p, shape, center, {0, up, 0}, SlideMode::Up, skin, walkableY, nullptr);
    flags |= Slide(*p, shape, center, side, SlideMode::Side, skin, walkableY, nullptr, &pushed);
    if (down < 0) flags |= Slide(*p, shape, center, {0, down, 0}, SlideMode::Down, skin, walkableY, nullptr);
  }
  t.SetPosition(center - offset);
  SyncCollider(*p);
  p->walkTo = p->object.getWorldTransform();
  p->walked = true;
  if (!pushed.empty()) Push(cc, pushed, side);
  --busy_;
  return flags;
}

// Push by hit: each dynamic body met is brought up to the share of the
// controller's speed that the mass ratio gives it, along the horizontal move
// and as squarely as the move met its surface. Raising the body's velocity to
// that (never adding to it) keeps a push held over many frames from
// accelerating the body without bound.
void World::Push(const CharacterController& cc, const std::vector<PushContact>& contacts,
                 const glm::vec3& side) {
  const float dt = engine_.time().deltaTime;
  const float length = glm::length(side);
  if (!(dt > 0) || length < 1e-6f || !(cc.pushMass > 0)) return;
  const glm::vec3 dir = side / length;
  const float speed = length / dt;
  std::vector<BodyProxy*> done;
  for (const PushContact& c : contacts) {
    BodyProxy* b = c.body;
    if (std::find(done.begin(), done.end(), b) != done.end()) continue;
    Rigidbody& rb = *b->owner;
    if (rb.isKinematic || !b->body) continue;
    glm::vec3 flat(c.normal.x, 0, c.normal.z);
    if (glm::length(flat) < 1e-4f) continue;  // met its top or bottom, not its side
    const float squarely = -glm::dot(glm::normalize(flat), dir);
    if (squarely <= 0) continue;
    done.push_back(b);
    const float share = cc.pushMass / (cc.pushMass + std::max(rb.mass, 1e-4f));
    const float target = speed * squarely * share;
    const float now = glm::dot(rb.velocity + rb.pendingVelocityChange_, dir);
    if (now < target) rb.pendingVelocityChange_ += dir * (target - now);
  }
}

}  // namespace solvane::physics_detail
