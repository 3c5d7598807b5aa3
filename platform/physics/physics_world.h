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

// Fields read by every sync come first: the sync is bound by memory, not arithmetic.
struct ColliderProxy {
  Collider* owner = nullptr;
  World* world = nullptr;
  ColliderShapeDesc desc;  // what `shape` was built from
  glm::vec3 builtScale{1};
  uint32_t serial = 0;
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
  std::vector<float> samples;  // terrain heights in units, owned for Bullet
};

struct BodyProxy {
  Rigidbody* owner = nullptr;
  World* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // for a body without solid colliders
  std::vector<ColliderProxy*> parts;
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

class World {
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
  void SyncAll();
  // Before a query: everything once per frame or fixed step, new colliders always.
  void SyncIfStale();
  void EnsureAttachments();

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
                 SlideMode mode, float skin, float walkableY, bool* landedSteep);
  void Depenetrate(const ColliderProxy& self, btConvexShape& shape, glm::vec3& center, float clearance);
  void MaybeDispose();

  Engine& engine_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<ColliderProxy*> colliders_;
  std::vector<ColliderProxy*> fresh_;   // registered since the last sync
  std::vector<ColliderProxy*> movers_;  // controllers and colliders of bodies: they start trigger contacts
  std::vector<BodyProxy*> bodies_;
  std::unordered_map<uint64_t, Pair> pairs_;
  uint32_t nextSerial_ = 1;
  size_t addedSinceOptimize_ = 0;
  bool attachmentsDirty_ = true;
  uint64_t syncedFrame_ = ~0ull;
  double syncedFixedTime_ = -1;
  bool syncedInFixed_ = false;
  int busy_ = 0;
  Engine::SystemId system_ = 0;
};

}  // namespace solvane::physics_detail
