// Bullet's broadphase and simulation world as the physics world uses them:
// still proxies cost no step, and pairs follow the rig's own hierarchy.

#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world_parts.h"

namespace solvane::physics_detail {

// ---- the broadphase ------------------------------------------------------------

namespace {

// The stage lists of btDbvtBroadphase, linked through `links`.
void StageAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void StageRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

}  // namespace

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int group, int mask, btDispatcher* dispatcher) {
  if (bulk_ && group != kGroupSim) {
    auto* proxy =
        new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
    proxy->stage = STAGECOUNT;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = nullptr;
    StageAppend(proxy, m_stageRoots[STAGECOUNT]);
    pending_.push_back(proxy);
    return proxy;
  }
  if (mask != 0)
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
  // As the base does it (freed by its destroyProxy), less the search for pairs.
  auto* proxy =
      new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
  proxy->stage = m_stageCurrent;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = m_sets[DYNAMIC_SET].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
  StageAppend(proxy, m_stageRoots[m_stageCurrent]);
  return proxy;
}

namespace {

// The pairs a proxy just put in the trees forms, as the base finds them for a
// new proxy.
struct NewPairs : btDbvt::ICollide {
  btOverlappingPairCache* cache;
  btDbvtProxy* proxy;
  int found = 0;
  void Process(const btDbvtNode* n) override {
    auto* a = proxy;
    auto* b = static_cast<btDbvtProxy*>(n->data);
    if (a == b) return;
    if (a > b) std::swap(a, b);
    cache->addOverlappingPair(a, b);
    ++found;
  }
};

}  // namespace

void Broadphase::AddPairs(btDbvtProxy* proxy) {
  if (proxy->m_collisionFilterMask == 0) return;
  NewPairs pairs;
  pairs.cache = m_paircache;
  pairs.proxy = proxy;
  const btDbvtVolume volume = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
  m_sets[DYNAMIC_SET].collideTV(m_sets[DYNAMIC_SET].m_root, volume, pairs);
  m_sets[FIXED_SET].collideTV(m_sets[FIXED_SET].m_root, volume, pairs);
  m_newpairs += pairs.found;
}

void Broadphase::EndBulk() {
  bulk_ = false;
  PlacePending();
}

void Broadphase::PlacePending() {
  if (pending_.empty()) return;
  std::vector<btDbvtProxy*> added;
  added.swap(pending_);
  // In a scattered order the tree grows about balanced whatever order the
  // scene listed its colliders in; a large addition is rebuilt whole after.
  std::vector<btDbvtProxy*> order = added;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (size_t i = order.size(); i > 1; --i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(order[i - 1], order[size_t(state >> 33) % i]);
  }
  for (btDbvtProxy* p : order)
    p->leaf = m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), p);
  if (added.size() > 64) m_sets[FIXED_SET].optimizeTopDown(2);
  for (btDbvtProxy* p : added) AddPairs(p);
}

// A listed proxy that is moved or removed before the bulk ends is placed
// first, with the others listed so far.
void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (static_cast<btDbvtProxy*>(proxy)->leaf == nullptr) PlacePending();
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
  if (static_cast<btDbvtProxy*>(absProxy)->leaf == nullptr) PlacePending();
  if (absProxy->m_collisionFilterMask != 0) {
    btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  auto* proxy = static_cast<btDbvtProxy*>(absProxy);
  btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  if (proxy->stage == STAGECOUNT) {
    m_sets[FIXED_SET].remove(proxy->leaf);
    proxy->leaf = m_sets[DYNAMIC_SET].insert(volume, proxy);
  } else {
    m_sets[DYNAMIC_SET].update(proxy->leaf, volume);
  }
  StageRemove(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = m_stageCurrent;
  StageAppend(proxy, m_stageRoots[m_stageCurrent]);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  // Proxies that came to rest were just moved into the tree of still ones,
  // which asks for one optimisation pass over that tree in each of the next
  // steps, as many as it has leaves: a cost of every step for the still.
  m_fixedleft = 0;
}

void Broadphase::Rebuild() {
  for (btDbvt& set : m_sets) set.optimizeTopDown(2);
}

namespace {

SceneNode* NodeOf(const btBroadphaseProxy* proxy, bool* controller) {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (ColliderProxy* p = AsCollider(object)) {
    *controller = p->controller;
    return p->owner ? &p->owner->node() : nullptr;
  }
  *controller = false;
  if (object->getUserIndex() != kBodyTag) return nullptr;
  auto* b = static_cast<BodyProxy*>(object->getUserPointer());
  return b && b->owner ? &b->owner->node() : nullptr;
}

bool Within(const SceneNode* node, const SceneNode* root) {
  for (; node; node = node->parent())
    if (node == root) return true;
  return false;
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  // Only a body and a controller need a look at who they belong to.
  if (((a->m_collisionFilterGroup | b->m_collisionFilterGroup) & kGroupController) == 0) return true;
  bool ca = false, cb = false;
  SceneNode* na = NodeOf(a, &ca);
  SceneNode* nb = NodeOf(b, &cb);
  if (!na || !nb || ca == cb) return true;
  return !Within(na, nb) && !Within(nb, na);
}

// ---- the simulation world ------------------------------------------------------

void SimulationWorld::updateAabbs() {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) updateSingleAabb(m_nonStaticRigidBodies[i]);
}

void SimulationWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    if (m_nonStaticRigidBodies[i]->isKinematicObject())
      m_nonStaticRigidBodies[i]->saveKinematicState(timeStep);
}

void SimulationWorld::solveConstraints(btContactSolverInfo& info) {
  group_.resize(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) group_.push_back(m_nonStaticRigidBodies[i]);
  btDispatcher* dispatcher = getDispatcher();
  const int manifolds = dispatcher->getNumManifolds();
  m_constraintSolver->prepareSolve(group_.size(), manifolds);
  // Static colliders the contacts name are the solver's fixed body; they need not be listed.
  m_constraintSolver->solveGroup(group_.size() ? &group_[0] : nullptr, group_.size(),
                                 manifolds ? dispatcher->getInternalManifoldPointer() : nullptr, manifolds,
                                 nullptr, 0, info, m_debugDrawer, dispatcher);
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

}  // namespace solvane::physics_detail
