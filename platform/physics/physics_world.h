#pragma once
// Private to platform/physics: the Bullet world behind the physics components.
// Only .cpp files of this folder include it; Bullet is linked privately, so game
// code cannot reach these types.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace solvane::physics_detail {

struct BodyProxy;
class World;

// A list with constant-time add, remove and membership: each element keeps
// its position in the list in the member `Slot` (-1 when it is not in it).
// Removal moves the last element into the gap, so the order is not kept.
template <class T, int T::*Slot>
class SlotList {
 public:
  bool Contains(const T* t) const { return t->*Slot >= 0; }
  void Add(T* t) {
    if (t->*Slot >= 0) return;
    t->*Slot = int(items_.size());
    items_.push_back(t);
  }
  void Remove(T* t) {
    const int i = t->*Slot;
    if (i < 0) return;
    items_[size_t(i)] = items_.back();
    items_[size_t(i)]->*Slot = i;
    items_.pop_back();
    t->*Slot = -1;
  }
  T* Back() const { return items_.back(); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  T* operator[](size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

// The same for the list that owns its items: an item lives from Add to Remove.
template <class T, int T::*Slot>
class OwningSlotList {
 public:
  T* Add(std::unique_ptr<T> t) {
    T* raw = t.get();
    raw->*Slot = int(items_.size());
    items_.push_back(std::move(t));
    return raw;
  }
  // Destroys the item.
  void Remove(T* t) {
    const int i = t->*Slot;
    if (i < 0) return;
    std::swap(items_[size_t(i)], items_.back());
    items_[size_t(i)].get()->*Slot = i;
    items_.pop_back();
  }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }

  struct Iterator {
    typename std::vector<std::unique_ptr<T>>::const_iterator at;
    T* operator*() const { return at->get(); }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };
  Iterator begin() const { return {items_.begin()}; }
  Iterator end() const { return {items_.end()}; }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

// Bullet's tree broadphase with its per-step work on still proxies taken out:
// the tree of still ones is not re-optimised a little in every step after it
// changed (the world rebuilds it whole after bulk additions), and a proxy that
// can pair with nothing (queries only: triggers, colliders of bodies) is moved
// in the tree without searching both trees for pairs it could never form.
class Broadphase : public btDbvtBroadphase {
 public:
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  // Between the two, proxies that are not simulated bodies are only listed;
  // EndBulk puts them all in the tree of still ones at once, where one by one
  // they would first go to the tree of moving ones, pass over to the still
  // one a step later, and grow it unbalanced on the way.
  void BeginBulk() { bulk_ = true; }
  void EndBulk();
  // Rebuilds both trees whole, top down all the way: the base's rebuild
  // finishes each run of up to 128 leaves bottom up, cubic in their number.
  void Rebuild();

 private:
  void PlacePending();
  void AddPairs(btDbvtProxy* proxy);
  bool bulk_ = false;
  std::vector<btDbvtProxy*> pending_;
};

// The dynamics world with its passes over every collision object replaced by
// passes over the bodies: static colliders cost nothing in a step unless they
// move (their bounds are then refreshed as they are synchronised).
class SimulationWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void updateAabbs() override;
  void saveKinematicState(btScalar timeStep) override;
  // Bodies never sleep, and all contacts are solved as one group: no islands.
  void calculateSimulationIslands() override {}
  void solveConstraints(btContactSolverInfo& info) override;

 private:
  btAlignedObjectArray<btCollisionObject*> group_;
};

// Fields read by every sync come first: the sync is bound by memory, not arithmetic.
struct ColliderProxy {
  Collider* owner = nullptr;
  World* world = nullptr;
  ColliderShapeDesc desc;  // what `shape` was built from
  glm::vec3 builtScale{1};
  uint32_t serial = 0;
  int slot = -1, freshSlot = -1, dirtySlot = -1, moverSlot = -1;  // positions in the world's lists
  bool controller = false;
  bool trigger = false;
  bool solid = false;  // in the simulation as a static obstacle
  bool inWorld = false;
  BodyProxy* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset = btTransform::getIdentity();  // shape frame within the node frame
  btCollisionObject object;
  btTransform sweepFrom = btTransform::getIdentity();  // a body's collider: its pose at the step's start
  bool swept = false;
  // A controller: where its moves since the last trigger test began and ended.
  btTransform walkFrom = btTransform::getIdentity();
  btTransform walkTo = btTransform::getIdentity();
  bool walked = false;
  std::vector<float> samples;  // terrain heights in units, owned for Bullet
};

struct BodyProxy {
  Rigidbody* owner = nullptr;
  World* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // for a body without solid colliders
  std::vector<ColliderProxy*> attached;        // every collider this body carries
  std::vector<ColliderProxy*> parts;           // the solid ones, as the body was last built
  int slot = -1;
  bool rebuild = true;
  // What the body was configured with.
  float mass = 0;
  bool kinematic = false;
  bool gravity = true;
  bool freeze = false;
  // What the last step wrote back, to notice changes made by code in between.
  glm::vec3 writtenPosition{0};
  glm::quat writtenRotation{1, 0, 0, 0};
  glm::vec3 writtenVelocity{0};
  glm::vec3 writtenAngular{0};
};

// A dynamic body a controller's move ran into, and the surface it met.
struct PushContact {
  BodyProxy* body = nullptr;
  glm::vec3 normal{0};
};

// Pairs as the broadphase groups allow them, but never a body with a
// controller of its own hierarchy (a rig that carries both must not push
// itself apart).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct QueryFilter {
  int layerMask = kAllLayers;
  bool triggers = true;
};

struct Hit {
  ColliderProxy* proxy = nullptr;
  float distance = 0;
  glm::vec3 point{0};
  glm::vec3 normal{0};
};

class World final : public TransformObserver {
 public:
  // The world of `engine`; created on demand when `create` is set.
  static World* For(Engine& engine, bool create);
  static World* ForCurrent(bool create);

  explicit World(Engine& engine);
  ~World();

  void Add(Collider& collider);
  void Remove(Collider& collider, bool deliverExits = true);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);

  void Step(float dt);
  // Brings every collider that moved or changed to its node's pose now.
  void SyncAll();
  // Before a query: what moved, once per frame or fixed step; new colliders always.
  void SyncIfStale();
  void EnsureAttachments();
  // A collider's settings changed: it is described anew at the next synchronisation.
  void MarkChanged(ColliderProxy& proxy) { dirty_.Add(&proxy); }
  uint64_t synchronisedCount() const { return synchronised_; }

  void OnTransformChanged(SceneNode& node) override;
  void OnHierarchyChanged(SceneNode& node) override;

  std::vector<Hit> RayHits(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           const QueryFilter& filter, bool all);
  bool SphereOverlaps(const glm::vec3& center, float radius, const QueryFilter& filter);
  uint32_t MoveController(CharacterController& controller, const glm::vec3& motion);
  Bounds BoundsOf(const ColliderProxy& proxy);
  Rigidbody* AttachedBody(const ColliderProxy& proxy);

 private:
  struct Pair {
    Ref<Collider> a;
    Ref<Collider> b;
  };
  enum class SlideMode { Up, Side, Down };

  void SyncPending(bool movers);
  void Watch(ColliderProxy& p);
  void Unwatch(ColliderProxy& p);
  BodyProxy* NearestBody(const Collider& c) const;
  void Attach(ColliderProxy& p, BodyProxy* body);
  bool BuildShape(ColliderProxy& p);  // true when the shape was made anew
  void UpdateRole(ColliderProxy& p);
  void SyncCollider(ColliderProxy& p);
  void AddObject(ColliderProxy& p);
  void RemoveObject(ColliderProxy& p);
  void RebuildBody(BodyProxy& b);
  void PreStep(BodyProxy& b);
  void PostStep(BodyProxy& b);
  void UpdateTriggers();
  void Deliver(Collider& self, Collider& other, bool enter);
  void DeliverPair(const Ref<Collider>& a, const Ref<Collider>& b, bool enter);
  uint32_t Slide(const ColliderProxy& self, btConvexShape& shape, glm::vec3& center, glm::vec3 motion,
                 SlideMode mode, float skin, float walkableY, bool* landedSteep,
                 std::vector<PushContact>* pushed = nullptr);
  void Push(const CharacterController& cc, const std::vector<PushContact>& contacts, const glm::vec3& side);
  void Depenetrate(const ColliderProxy& self, btConvexShape& shape, glm::vec3& center, float clearance);
  void MaybeDispose();

  Engine& engine_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  Broadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  SimulationWorld world_;
  PairFilter pairFilter_;
  OwningSlotList<ColliderProxy, &ColliderProxy::slot> colliders_;
  SlotList<ColliderProxy, &ColliderProxy::freshSlot> fresh_;  // registered since the last sync
  SlotList<ColliderProxy, &ColliderProxy::dirtySlot> dirty_;  // moved or changed since the last sync
  // Controllers and colliders of bodies: synchronised every step; they start trigger contacts.
  SlotList<ColliderProxy, &ColliderProxy::moverSlot> movers_;
  OwningSlotList<BodyProxy, &BodyProxy::slot> bodies_;  // after the colliders: destroyed first
  std::unordered_map<const SceneNode*, std::vector<ColliderProxy*>> watched_;  // node: its colliders
  std::unordered_map<uint64_t, Pair> pairs_;
  uint32_t nextSerial_ = 1;
  uint64_t synchronised_ = 0;
  size_t optimizedAt_ = 0;         // colliders when the broadphase was last rebuilt
  bool attachmentsDirty_ = false;  // a reparenting: who carries which collider is found anew
  uint64_t syncedFrame_ = ~0ull;
  double syncedFixedTime_ = -1;
  bool syncedInFixed_ = false;
  int busy_ = 0;
  Engine::SystemId system_ = 0;
};

}  // namespace solvane::physics_detail
