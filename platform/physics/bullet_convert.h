#pragma once
// Private to platform/physics: conversions between glm and Bullet, and the way
// a Bullet object is told to be one of our colliders.

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/physics_world.h"

namespace solvane::physics_detail {

// The user index that marks a Bullet object whose user pointer is a ColliderProxy.
constexpr int kColliderTag = 0x5c011d;

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) {
  return {float(q.w()), float(q.x()), float(q.y()), float(q.z())};
}

inline ColliderProxy* AsCollider(const btCollisionObject* o) {
  return o && o->getUserIndex() == kColliderTag ? static_cast<ColliderProxy*>(o->getUserPointer()) : nullptr;
}

}  // namespace solvane::physics_detail
