/*
 * Turns a node's local position, rotation and scale into a world pose and back, and converts
 * between Euler degrees, directions and quaternions. World() and position() climb the parents on
 * demand and cache what they find. The world-space setters convert their value into the parent's
 * space, store it as the local pose and end in Changed(), which drops the caches down the subtree
 * and tells observers. Any new write to a local field must end there too, or the node and its
 * descendants keep serving old poses.
 */
#include "platform/scene/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/scene_node.h"

namespace solvane {

glm::quat EulerToQuat(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {

// fmod keeps the sign, so -90 stays -90 and then becomes 270. Results within 1e-4 of 360 become 0,
// which also catches a tiny negative that rounds to 360 in the addition.
float Wrap360(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f - 1e-4f) w = 0;
  return w;
}

}  // namespace

// asin only gives x between -90 and 90, so angles may not come back as entered: (100, 0, 0) reads
// as (80, 180, 180), the same rotation.
glm::vec3 QuatToEuler(const glm::quat& q) {
  // Inverse of qy * qx * qz, read off the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the z-x-y order gives m21 = -sin(x) (row 1, col 2).
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin would give NaN.
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the remaining turn in y.
    y = std::atan2(-m[0][2], m[0][0]);
    // With x at 90 only y - z can be recovered: (90, 30, 10) comes back as about (90, 20, 0).
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = forward / len;
  glm::vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight up or down: pick any right that is perpendicular.
    r = glm::cross(glm::vec3(0, 0, f.y > 0 ? -1 : 1), f);
    // Reached when forward lies along z and up is parallel to it, which makes the fallback product
    // zero as well.
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
  }
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: where x, y and z go
  return glm::normalize(glm::quat_cast(m));
}

Transform* Transform::parent() const {
  SceneNode* p = node_.parent();
  return p ? &p->transform() : nullptr;
}

int Transform::childCount() const { return int(node_.children().size()); }

Transform* Transform::GetChild(int index) const {
  auto& c = node_.children();
  if (index < 0 || size_t(index) >= c.size()) return nullptr;
  return &c[size_t(index)]->transform();
}

Transform* Transform::Find(std::string_view name) const {
  SceneNode* n = node_.FindChild(name);
  return n ? &n->transform() : nullptr;
}

void Transform::SetParent(Transform* p, bool keepWorldPose) {
  node_.SetParent(p ? &p->node() : nullptr, keepWorldPose);
}

// The walk starts at this node, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const SceneNode* n = &node_; n; n = n->parent())
    if (n == &other.node()) return true;
  return false;
}

const glm::mat4& Transform::World() const {
  if (worldValid_) return world_;
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1), localScale_);
  Transform* p = parent();
  world_ = p ? p->World() * local : local;
  worldValid_ = true;
  return world_;
}

glm::mat4 Transform::localToWorldMatrix() const { return World(); }

glm::vec3 Transform::position() const {
  if (positionValid_) return position_;
  Transform* p = parent();
  // Needs the parent's matrix but not this node's own. Under an unrotated parent at (10, 0, 0)
  // with scale 2, local (1, 0, 0) gives (12, 0, 0).
  position_ = p ? glm::vec3(p->World() * glm::vec4(localPosition_, 1)) : localPosition_;
  positionValid_ = true;
  return position_;
}

glm::quat Transform::rotation() const {
  Transform* p = parent();
  return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis and ignores rotation: under a parent scaled (2, 1, 1), an unscaled child
// turned 90 degrees about z still reports (2, 1, 1).
glm::vec3 Transform::lossyScale() const {
  Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& world) {
  SOLVANE_MAIN_THREAD_ONLY("SetPosition");
  Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Changed();
}

void Transform::SetRotation(const glm::quat& world) {
  SOLVANE_MAIN_THREAD_ONLY("SetRotation");
  Transform* p = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
  Changed();
}

// A zero direction sets the identity rotation here, while LookAt leaves the rotation as it was.
void Transform::SetForward(const glm::vec3& direction) { SetRotation(LookRotation(direction)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(World() * glm::vec4(local, 1));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1));
}

void Transform::Translate(const glm::vec3& delta, Space relativeTo) {
  // Self turns delta but does not scale it, so the distance moved is in world units.
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
  glm::quat q = EulerToQuat(eulerDegrees);
  // Multiplying on the right turns about the node's own axes, on the left about the world's.
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space relativeTo) {
  if (glm::length(axis) < 1e-6f) return;
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  if (glm::length(axis) < 1e-6f) return;
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Each setter notifies by itself, so an observer hears first of the move and then of the turn.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

bool Transform::hasChildren() const { return !node_.children().empty(); }

namespace {

template <class Fn>
void ForSubtree(SceneNode& node, const Fn& fn) {
  fn(node);
  for (auto& child : node.children()) ForSubtree(*child, fn);
}

}  // namespace

// The walk goes parent first, so an observer can read its node and the ancestors; nodes further
// down may still hold old caches at that moment.
void Transform::NotifyChanged() {
  // Each node forgets its world matrix before its observer hears, so what the
  // observer reads is the new pose.
  ForSubtree(node_, [](SceneNode& n) {
    n.transform().Forget();
    if (TransformObserver* o = n.transform().observer_) o->OnTransformChanged(n);
  });
}

void Transform::ForgetWorld() {
  ForSubtree(node_, [](SceneNode& n) { n.transform().Forget(); });
}

void Transform::NotifyHierarchyChanged() {
  ForSubtree(node_, [](SceneNode& n) {
    n.transform().Forget();
    if (TransformObserver* o = n.transform().observer_) {
      // A new parent can change the world pose too, so both calls are made, hierarchy first.
      o->OnHierarchyChanged(n);
      o->OnTransformChanged(n);
    }
  });
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  glm::vec3 d = worldTarget - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, worldUp));
}

}  // namespace solvane
