// The fixed step of the physics world: bodies in and out of the simulation,
// then the trigger tests and their enter and exit hooks.

#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world_parts.h"

namespace solvane::physics_detail {

// ---- the step -----------------------------------------------------------------------

void World::Step(float dt) {
  if (dt <= 0) return;
  ++busy_;
  SyncPending(true);
  for (BodyProxy* b : bodies_) PreStep(*b);
  // Where each body starts its motion of this step (a kinematic body's previous pose).
  std::vector<btTransform> before;
  before.reserve(bodies_.size());
  for (BodyProxy* b : bodies_) before.push_back(b->body->getInterpolationWorldTransform());
  world_.stepSimulation(dt, 0, dt);
  for (BodyProxy* b : bodies_) PostStep(*b);
  for (ColliderProxy* p : movers_) {
    if (!p->body) continue;
    SyncCollider(*p);
    const btTransform& now = p->body->body->getWorldTransform();
    p->sweepFrom = before[size_t(p->body->slot)] * (now.inverse() * p->object.getWorldTransform());
    p->swept = true;
  }
  UpdateTriggers();
  for (ColliderProxy* p : movers_) p->swept = false;
  --busy_;
  MaybeDispose();
}

void World::UpdateTriggers() {
  std::unordered_map<uint64_t, Pair> now;
  for (ColliderProxy* p : movers_) {
    if (!p->inWorld) continue;
    TouchCollector touch;
    touch.self = p;
    world_.contactTest(&p->object, touch);
    // A body that moved further than half its own size in one step is swept,
    // so a fast bullet cannot pass through a thin target between two steps;
    // so is a controller's walk since the last test (its moves, not a
    // teleport), as a long frame can carry it across a coin.
    const btTransform* from = p->swept ? &p->sweepFrom : p->walked ? &p->walkFrom : nullptr;
    const btTransform& to = p->swept ? p->object.getWorldTransform() : p->walkTo;
    if (from && p->shape->isConvex()) {
      btVector3 lo, hi;
      p->shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 extent = hi - lo;
      btScalar size = std::min({extent.x(), extent.y(), extent.z()});
      if ((to.getOrigin() - from->getOrigin()).length() > size * 0.5f) {
        PassCollector pass;
        pass.rules.self = p;
        world_.convexSweepTest(static_cast<btConvexShape*>(p->shape.get()), *from, to, pass, 0);
        std::sort(pass.passed.begin(), pass.passed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [fraction, q] : pass.passed)
          if (std::find(touch.touched.begin(), touch.touched.end(), q) == touch.touched.end())
            touch.touched.push_back(q);
      }
    }
    p->walked = false;
    for (ColliderProxy* q : touch.touched) {
      uint64_t key = PairKey(p->serial, q->serial);
      if (!now.count(key)) now.emplace(key, Pair{Ref<Collider>(p->owner), Ref<Collider>(q->owner)});
    }
  }
  std::vector<Pair> entered, exited;
  for (auto& [key, pair] : now)
    if (!pairs_.count(key)) entered.push_back(pair);
  for (auto& [key, pair] : pairs_)
    if (!now.count(key)) exited.push_back(pair);
  pairs_ = std::move(now);
  // Hooks may switch colliders off (which hears its exits at once) or on.
  for (auto& pair : exited) DeliverPair(pair.a, pair.b, false);
  for (auto& pair : entered) {
    if (!pair.a || !pair.b || !pair.a->proxy_ || !pair.b->proxy_) continue;
    if (!pairs_.count(PairKey(pair.a->proxy_->serial, pair.b->proxy_->serial))) continue;
    DeliverPair(pair.a, pair.b, true);
  }
}

void World::DeliverPair(const Ref<Collider>& a, const Ref<Collider>& b, bool enter) {
  if (a && b) Deliver(*a, *b, enter);
  if (a && b) Deliver(*b, *a, enter);
}

// Every live component of the collider's node, and of its body's node, hears it.
void World::Deliver(Collider& self, Collider& other, bool enter) {
  std::vector<Ref<Component>> targets;
  SceneNode& node = self.node();
  for (auto& c : node.components()) targets.emplace_back(c.get());
  Rigidbody* rb = self.proxy_ && self.proxy_->body ? self.proxy_->body->owner : nullptr;
  if (!rb && !self.proxy_) rb = self.attachedRigidbody();
  if (rb && &rb->node() != &node)
    for (auto& c : rb->node().components()) targets.emplace_back(c.get());
  Ref<Collider> otherRef(&other);
  ++busy_;
  for (auto& t : targets) {
    Component* c = t.Get();
    if (!c || !otherRef || !c->isActiveAndEnabled()) continue;
    try {
      if (enter)
        c->OnTriggerEnter(other);
      else
        c->OnTriggerExit(other);
    } catch (const std::exception& e) {
      Log::Error("{} of {} failed: {}", enter ? "OnTriggerEnter" : "OnTriggerExit", c->name(), e.what());
    }
  }
  --busy_;
}

}  // namespace solvane::physics_detail
