// The physics world of an engine: its lifetime, its colliders and bodies and
// how they are brought to their nodes. The broadphase, the step with its
// triggers and the queries are in physics_broadphase.cpp, physics_step.cpp and
// physics_queries.cpp.

#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world_parts.h"
#include "platform/physics/tree_collider.h"

namespace solvane::physics_detail {

namespace {

// The engine's physics world, owned by the engine: made with the first
// collider or body, gone with the last one or with the engine.
struct WorldSlot {
  std::unique_ptr<World> world;
};

}  // namespace

// ---- world lifetime ----------------------------------------------------------

World* World::For(Engine& engine, bool create) {
  if (!create) {
    const WorldSlot* slot = engine.FindService<WorldSlot>();
    return slot ? slot->world.get() : nullptr;
  }
  WorldSlot& slot = engine.Service<WorldSlot>();
  if (!slot.world) slot.world = std::make_unique<World>(engine);
  return slot.world.get();
}

World* World::ForCurrent(bool create) {
  Engine* e = Engine::CurrentOrNull();
  return e ? For(*e, create) : nullptr;
}

// ---- world lifetime ------------------------------------------------------------

World::World(Engine& engine)
    : engine_(engine), dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
  world_.setGravity(ToBt(Physics::kGravity));
  world_.setForceUpdateAllAabbs(false);
  world_.getPairCache()->setOverlapFilterCallback(&pairFilter_);
  // The static tree is rebuilt after bulk additions (SyncPending) rather than
  // a little in every step.
  broadphase_.m_fupdates = 0;
  Engine* e = &engine;
  system_ = engine.AddSystem(Stage::FixedStep, "physics", [e] {
    if (World* w = World::For(*e, false)) w->Step(e->time().fixedDeltaTime);
  });
}

World::~World() {
  // The proxies go with their lists, bodies first: their compound shapes
  // point at the colliders' shapes.
  for (BodyProxy* b : bodies_) {
    if (b->body) world_.removeRigidBody(b->body.get());
    if (b->owner) b->owner->proxy_ = nullptr;
  }
  for (ColliderProxy* p : colliders_) {
    if (p->inWorld) world_.removeCollisionObject(&p->object);
    if (p->owner) p->owner->proxy_ = nullptr;
  }
  for (auto& [node, proxies] : watched_) const_cast<SceneNode*>(node)->transform().SetObserver(nullptr);
  engine_.RemoveSystem(system_);
}

// A world with nothing in it goes away, so an engine that ends leaves none behind.
void World::MaybeDispose() {
  if (busy_ > 0 || !colliders_.empty() || !bodies_.empty()) return;
  engine_.Service<WorldSlot>().world.reset();  // destroys this
}

// ---- colliders -----------------------------------------------------------------

void World::Add(Collider& c) {
  if (c.proxy_) return;
  ColliderProxy* p = colliders_.Add(std::make_unique<ColliderProxy>());
  p->owner = &c;
  p->world = this;
  p->serial = nextSerial_++;
  p->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
  p->object.setUserIndex(kColliderTag);
  p->object.setUserPointer(p);
  c.proxy_ = p;
  fresh_.Add(p);
  Watch(*p);
  BuildShape(*p);
  SyncCollider(*p);
  // It joins the broadphase at the next synchronisation, which every query and
  // step begins with, in the role it has then: a bullet's collider, added
  // before its body, never enters as a static obstacle first.
  Attach(*p, NearestBody(c));
}

void World::Watch(ColliderProxy& p) {
  SceneNode& node = p.owner->node();
  watched_[&node].push_back(&p);
  node.transform().SetObserver(this);
}

void World::Unwatch(ColliderProxy& p) {
  SceneNode& node = p.owner->node();
  auto it = watched_.find(&node);
  if (it == watched_.end()) return;
  std::erase(it->second, &p);
  if (it->second.empty()) {
    watched_.erase(it);
    if (node.transform().observer() == this) node.transform().SetObserver(nullptr);
  }
}

void World::OnTransformChanged(SceneNode& node) {
  auto it = watched_.find(&node);
  if (it != watched_.end())
    for (ColliderProxy* p : it->second) dirty_.Add(p);
}

void World::OnHierarchyChanged(SceneNode&) { attachmentsDirty_ = true; }

// The enabled body on the collider's node or its nearest ancestor; none for a controller.
BodyProxy* World::NearestBody(const Collider& c) const {
  if (dynamic_cast<const CharacterController*>(&c)) return nullptr;
  for (SceneNode* n = &c.node(); n; n = n->parent())
    for (Rigidbody* rb : n->GetComponents<Rigidbody>())
      if (rb->proxy_ && rb->proxy_->world == this) return rb->proxy_;
  return nullptr;
}

void World::Attach(ColliderProxy& p, BodyProxy* body) {
  if (p.body != body) {
    if (BodyProxy* old = p.body) {
      // The old body's shape must not keep a pointer to this collider's shape until its rebuild.
      if (old->compound) old->compound->removeChildShape(p.shape.get());
      std::erase(old->attached, &p);
      std::erase(old->parts, &p);
      old->rebuild = true;
    }
    p.body = body;
    if (body) {
      body->attached.push_back(&p);
      body->rebuild = true;
    }
  }
  if (p.controller || p.body)
    movers_.Add(&p);
  else
    movers_.Remove(&p);
  if (!fresh_.Contains(&p)) UpdateRole(p);
}

void World::Remove(Collider& c, bool deliverExits) {
  ColliderProxy* p = c.proxy_;
  if (!p) return;
  ++busy_;
  std::vector<Pair> exits;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    uint32_t lo = uint32_t(it->first >> 32), hi = uint32_t(it->first);
    if (lo == p->serial || hi == p->serial) {
      exits.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  Attach(*p, nullptr);
  RemoveObject(*p);
  fresh_.Remove(p);
  dirty_.Remove(p);
  movers_.Remove(p);
  Unwatch(*p);
  c.proxy_ = nullptr;
  colliders_.Remove(p);
  // The collider still exists during its disable hook: both sides hear the exit.
  if (deliverExits)
    for (auto& pair : exits) DeliverPair(pair.a, pair.b, false);
  --busy_;
  MaybeDispose();
}

bool World::BuildShape(ColliderProxy& p) {
  ColliderShapeDesc d = p.owner->Describe();
  glm::vec3 scale = p.controller ? glm::vec3(1) : glm::abs(p.owner->transform().lossyScale());
  if (p.shape && d == p.desc && scale == p.builtScale) return false;
  p.desc = d;
  p.builtScale = scale;
  std::unique_ptr<btCollisionShape> shape;
  btVector3 offset = ToBt(d.center * scale);
  switch (d.kind) {
    case ColliderShapeDesc::Kind::Box: {
      glm::vec3 half = glm::max(glm::abs(d.size) * scale * 0.5f, glm::vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
      shape = std::move(box);
      break;
    }
    case ColliderShapeDesc::Kind::Sphere: {
      float s = std::max({scale.x, scale.y, scale.z});
      shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(d.radius) * s));
      break;
    }
    case ColliderShapeDesc::Kind::Capsule: {
      int axis = std::clamp(d.axis, 0, 2);
      float hs = scale[axis];
      float rs = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float r = std::max(1e-4f, std::abs(d.radius) * rs);
      float cyl = std::max(0.0f, std::abs(d.height) * hs - 2 * r);
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1)
        shape = std::make_unique<btCapsuleShape>(r, cyl);
      else
        shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      break;
    }
    case ColliderShapeDesc::Kind::Terrain: {
      int res = d.resolution;
      bool valid = res >= 2 && d.heights && d.heights->size() == size_t(res) * size_t(res);
      if (!valid) res = 2;
      p.samples.assign(size_t(res) * res, 0.0f);
      if (valid)
        for (size_t i = 0; i < p.samples.size(); ++i) p.samples[i] = (*d.heights)[i] * d.size.y;
      auto [lo, hi] = std::minmax_element(p.samples.begin(), p.samples.end());
      float minH = *lo, maxH = std::max(*hi, *lo + 1e-3f);
      // Quad edges flipped: the same diagonal as TriangleHeight and the drawn ground.
      auto field =
          std::make_unique<btHeightfieldTerrainShape>(res, res, p.samples.data(), minH, maxH, 1, true);
      field->setLocalScaling(btVector3(std::max(1e-4f, d.size.x) / float(res - 1), 1,
                                       std::max(1e-4f, d.size.z) / float(res - 1)));
      // Bullet centres a height field on its bounds; ours has its corner at the node.
      offset = btVector3(d.size.x * 0.5f, (minH + maxH) * 0.5f, d.size.z * 0.5f);
      shape = std::move(field);
      break;
    }
    case ColliderShapeDesc::Kind::Parts:
      shape = BuildPartsShape(d.parts ? *d.parts : std::vector<ColliderPart>{}, scale);
      break;
  }
  p.offset = btTransform(btQuaternion::getIdentity(), offset);
  if (p.body && p.body->compound && p.shape) p.body->compound->removeChildShape(p.shape.get());
  p.object.setCollisionShape(shape.get());
  p.shape = std::move(shape);
  if (p.inWorld) {
    // A new shape may change the broadphase bounds and any cached pairs.
    world_.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(p.object.getBroadphaseHandle(),
                                                                           &dispatcher_);
  }
  if (p.body) p.body->rebuild = true;
  return true;
}

void World::SyncCollider(ColliderProxy& p) {
  dirty_.Remove(&p);
  ++synchronised_;
  bool reshaped = BuildShape(p);
  Transform& t = p.owner->transform();
  btTransform node;
  if (p.controller || p.desc.kind == ColliderShapeDesc::Kind::Terrain ||
      p.desc.kind == ColliderShapeDesc::Kind::Parts) {
    // Controllers stay upright and terrains and their trees stay level, whatever the node's rotation.
    node = btTransform(btQuaternion::getIdentity(), ToBt(t.position()));
  } else {
    node = btTransform(ToBt(t.rotation()), ToBt(t.position()));
  }
  btTransform pose = node * p.offset;
  const btTransform& old = p.object.getWorldTransform();
  if (!reshaped && pose.getOrigin() == old.getOrigin() && pose.getBasis() == old.getBasis()) return;
  p.object.setWorldTransform(pose);
  p.object.setInterpolationWorldTransform(pose);
  if (p.inWorld) world_.updateSingleAabb(&p.object);
}

void World::UpdateRole(ColliderProxy& p) {
  bool trigger = p.owner->isTrigger && !p.controller;
  bool solid = !trigger && !p.controller && !p.body;
  if (p.inWorld && trigger == p.trigger && solid == p.solid) return;
  if (p.body && trigger != p.trigger) p.body->rebuild = true;
  RemoveObject(p);
  p.trigger = trigger;
  p.solid = solid;
  AddObject(p);
}

void World::AddObject(ColliderProxy& p) {
  if (p.inWorld) return;
  // A controller is an obstacle to bodies, moved only by its own Move.
  const bool obstacle = p.solid || (p.controller && !p.trigger);
  int group = p.solid ? kGroupStatic : p.controller ? kGroupController : kGroupQuery;
  int mask = obstacle ? kGroupSim : 0;
  p.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (obstacle ? 0 : btCollisionObject::CF_NO_CONTACT_RESPONSE));
  // Never simulated; their bounds are refreshed when they move.
  p.object.forceActivationState(ISLAND_SLEEPING);
  world_.addCollisionObject(&p.object, group, mask);
  p.inWorld = true;
}

void World::RemoveObject(ColliderProxy& p) {
  if (!p.inWorld) return;
  world_.removeCollisionObject(&p.object);
  p.inWorld = false;
}

void World::SyncAll() { SyncPending(true); }

void World::SyncPending(bool movers) {
  EnsureAttachments();
  // Synchronising takes a collider off the dirty list.
  while (!dirty_.empty()) {
    ColliderProxy* p = dirty_.Back();
    SyncCollider(*p);
    UpdateRole(*p);
  }
  broadphase_.BeginBulk();
  while (!fresh_.empty()) {
    ColliderProxy* p = fresh_.Back();
    fresh_.Remove(p);
    SyncCollider(*p);
    UpdateRole(*p);
  }
  broadphase_.EndBulk();
  if (movers)
    for (ColliderProxy* p : movers_) {
      SyncCollider(*p);
      UpdateRole(*p);
    }
  // Colliders added one by one (a scene load, a forest) leave an unbalanced
  // tree; rebuilding it once keeps ray queries and moving bodies logarithmic.
  // New proxies start in the broadphase's tree of moving ones and pass to its
  // tree of still ones over two of its passes: run those first, so that the
  // tree rebuilt is the one the still colliders stay in.
  // Growth counts, not churn: bullets made and destroyed every frame leave the
  // tree as it was and must not cost a rebuild now and then.
  const size_t n = colliders_.size();
  if (n < optimizedAt_ / 2) optimizedAt_ = n;
  if (n > optimizedAt_ + 64 && n * 4 > optimizedAt_ * 5) {
    broadphase_.calculateOverlappingPairs(&dispatcher_);
    broadphase_.calculateOverlappingPairs(&dispatcher_);
    broadphase_.Rebuild();
    optimizedAt_ = n;
  }
  const GameTime& t = engine_.time();
  syncedFrame_ = t.frameCount;
  syncedFixedTime_ = t.fixedTime;
  syncedInFixed_ = t.inFixedStep;
}

void World::SyncIfStale() {
  const GameTime& t = engine_.time();
  if (Physics::autoSyncTransforms || t.frameCount != syncedFrame_ || t.fixedTime != syncedFixedTime_ ||
      t.inFixedStep != syncedInFixed_) {
    SyncPending(false);
    return;
  }
  while (!fresh_.empty()) {
    ColliderProxy* p = fresh_.Back();
    fresh_.Remove(p);
    SyncCollider(*p);
    UpdateRole(*p);
  }
}

Rigidbody* World::AttachedBody(const ColliderProxy& p) {
  EnsureAttachments();
  return p.body ? p.body->owner : nullptr;
}

void World::EnsureAttachments() {
  if (!attachmentsDirty_) return;
  attachmentsDirty_ = false;
  for (ColliderProxy* p : colliders_) Attach(*p, NearestBody(*p->owner));
}

Bounds World::BoundsOf(const ColliderProxy& p) {
  SyncIfStale();
  btVector3 lo, hi;
  p.shape->getAabb(p.object.getWorldTransform(), lo, hi);
  return Bounds{ToGlm((lo + hi) * 0.5f), ToGlm((hi - lo) * 0.5f)};
}

// ---- rigid bodies ----------------------------------------------------------------

void World::Add(Rigidbody& rb) {
  if (rb.proxy_) return;
  BodyProxy* b = bodies_.Add(std::make_unique<BodyProxy>());
  b->owner = &rb;
  b->world = this;
  rb.proxy_ = b;
  // The colliders on its node and below it that no nearer body carries.
  std::vector<SceneNode*> stack{&rb.node()};
  while (!stack.empty()) {
    SceneNode* n = stack.back();
    stack.pop_back();
    for (auto& comp : n->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->proxy_ && c->proxy_->world == this)
        Attach(*c->proxy_, NearestBody(*c));
    for (auto& child : n->children()) stack.push_back(child.get());
  }
}

void World::Remove(Rigidbody& rb) {
  BodyProxy* b = rb.proxy_;
  if (!b) return;
  if (b->body) world_.removeRigidBody(b->body.get());
  rb.proxy_ = nullptr;
  // Its colliders go to the next body up, or become static obstacles.
  std::vector<ColliderProxy*> carried = b->attached;
  for (ColliderProxy* p : carried) {
    if (b->compound) b->compound->removeChildShape(p->shape.get());
    p->body = nullptr;
    Attach(*p, NearestBody(*p->owner));
  }
  bodies_.Remove(b);
  MaybeDispose();
}

void World::RebuildBody(BodyProxy& b) {
  Rigidbody& rb = *b.owner;
  Transform& t = rb.transform();
  btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  if (b.body) {
    linear = b.body->getLinearVelocity();
    angular = b.body->getAngularVelocity();
    world_.removeRigidBody(b.body.get());
    b.body.reset();
  } else {
    linear = ToBt(rb.velocity);
    angular = ToBt(rb.angularVelocity);
  }
  b.parts.clear();
  for (ColliderProxy* p : b.attached)
    if (!p->owner->isTrigger) b.parts.push_back(p);
  b.compound = std::make_unique<btCompoundShape>();
  btTransform inverse = pose.inverse();
  for (ColliderProxy* p : b.parts)
    b.compound->addChildShape(inverse * p->object.getWorldTransform(), p->shape.get());
  btCollisionShape* shape = b.compound.get();
  if (b.parts.empty()) {
    b.placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b.placeholder.get();
  }
  b.mass = rb.mass;
  b.kinematic = rb.isKinematic;
  b.gravity = rb.useGravity;
  b.freeze = rb.freezeRotation;
  float mass = b.kinematic ? 0.0f : std::max(1e-4f, rb.mass);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = pose;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(kBodyTag);
  b.body->setUserPointer(&b);
  b.body->setActivationState(DISABLE_DEACTIVATION);
  // Kinematic, not static (as its zero mass made it): the step's passes over the bodies include it.
  if (b.kinematic)
    b.body->setCollisionFlags((b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.freeze) b.body->setAngularFactor(0);
  // A body made only of triggers is moved by the step but pushes nothing.
  int mask = b.parts.empty() ? 0 : (kGroupSim | kGroupStatic | kGroupController);
  world_.addRigidBody(b.body.get(), kGroupSim, mask);
  if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
  if (!b.kinematic) {
    b.body->setLinearVelocity(linear);
    b.body->setAngularVelocity(b.freeze ? btVector3(0, 0, 0) : angular);
  }
  b.writtenPosition = t.position();
  b.writtenRotation = t.rotation();
  b.writtenVelocity = ToGlm(b.body->getLinearVelocity());
  b.writtenAngular = ToGlm(b.body->getAngularVelocity());
  b.rebuild = false;
}

void World::PreStep(BodyProxy& b) {
  Rigidbody& rb = *b.owner;
  if (b.rebuild || !b.body || b.mass != rb.mass || b.kinematic != rb.isKinematic ||
      b.gravity != rb.useGravity || b.freeze != rb.freezeRotation)
    RebuildBody(b);
  btRigidBody& body = *b.body;
  Transform& t = rb.transform();
  // Code that moved the node directly teleports the body.
  if (t.position() != b.writtenPosition || t.rotation() != b.writtenRotation) {
    btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
  }
  if (rb.pendingPosition_ || rb.pendingRotation_) {
    btTransform pose = body.getWorldTransform();
    if (rb.pendingPosition_) pose.setOrigin(ToBt(*rb.pendingPosition_));
    if (rb.pendingRotation_) pose.setRotation(ToBt(*rb.pendingRotation_));
    body.setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the start of the sweep, which gives it its velocity.
    if (!b.kinematic) body.setInterpolationWorldTransform(pose);
    rb.pendingPosition_.reset();
    rb.pendingRotation_.reset();
  }
  if (!b.kinematic) {
    if (rb.velocity != b.writtenVelocity) body.setLinearVelocity(ToBt(rb.velocity));
    if (rb.angularVelocity != b.writtenAngular && !b.freeze)
      body.setAngularVelocity(ToBt(rb.angularVelocity));
    if (rb.pendingVelocityChange_ != glm::vec3(0))
      body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb.pendingVelocityChange_));
    if (rb.pendingForce_ != glm::vec3(0)) body.applyCentralForce(ToBt(rb.pendingForce_));
  }
  rb.pendingForce_ = glm::vec3(0);
  rb.pendingVelocityChange_ = glm::vec3(0);
}

void World::PostStep(BodyProxy& b) {
  Rigidbody& rb = *b.owner;
  const btTransform& pose = b.body->getWorldTransform();
  Transform& t = rb.transform();
  t.SetPosition(ToGlm(pose.getOrigin()));
  if (!b.freeze || b.kinematic) t.SetRotation(ToGlm(pose.getRotation()));
  b.writtenPosition = t.position();
  b.writtenRotation = t.rotation();
  rb.velocity = ToGlm(b.body->getLinearVelocity());
  rb.angularVelocity = ToGlm(b.body->getAngularVelocity());
  b.writtenVelocity = rb.velocity;
  b.writtenAngular = rb.angularVelocity;
}

}  // namespace solvane::physics_detail
