#pragma once
// Position, rotation and scale of a scene node, local to its parent.
// World: y up, +z forward, +x right (left-handed); angles in degrees at the API.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

#include "platform/async/main_thread.h"

namespace solvane {

class SceneNode;

enum class Space { Self, World };

// Hears of pose changes of the nodes it watches (the physics world keeps its
// colliders' poses this way instead of checking every collider each step).
class TransformObserver {
 public:
  // The node's world pose or scale may have changed (it or an ancestor moved).
  virtual void OnTransformChanged(SceneNode& node) = 0;
  // The node's parent changed (it or an ancestor was moved in the tree).
  virtual void OnHierarchyChanged(SceneNode& node) = 0;

 protected:
  ~TransformObserver() = default;
};

glm::quat EulerToQuat(const glm::vec3& degrees);  // z, then x, then y
glm::vec3 QuatToEuler(const glm::quat& q);        // each in [0, 360)

class Transform {
 public:
  explicit Transform(SceneNode& node) : node_(node) {}
  Transform(const Transform&) = delete;

  SceneNode& node() const { return node_; }
  Transform* parent() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  // A direct child by name, inactive ones included; "a/b" walks down.
  Transform* Find(std::string_view name) const;
  void SetParent(Transform* parent, bool keepWorldPose = true);
  bool IsChildOf(const Transform& other) const;

  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(const glm::vec3& p) {
    SOLVANE_MAIN_THREAD_ONLY("SetLocalPosition");
    localPosition_ = p;
    Changed();
  }
  void SetLocalRotation(const glm::quat& q) {
    SOLVANE_MAIN_THREAD_ONLY("SetLocalRotation");
    localRotation_ = glm::normalize(q);
    Changed();
  }
  void SetLocalEulerAngles(const glm::vec3& degrees) {
    SOLVANE_MAIN_THREAD_ONLY("SetLocalEulerAngles");
    localRotation_ = EulerToQuat(degrees);
    Changed();
  }
  void SetLocalScale(const glm::vec3& s) {
    SOLVANE_MAIN_THREAD_ONLY("SetLocalScale");
    localScale_ = s;
    Changed();
  }

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
  }

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  void SetForward(const glm::vec3& direction);

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
  }

  void Translate(const glm::vec3& delta, Space relativeTo = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(const glm::vec3& axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

  // One observer per node; null to stop watching.
  void SetObserver(TransformObserver* observer) { observer_ = observer; }
  TransformObserver* observer() const { return observer_; }
  // Tells the observers of this node and of every node under it that the pose changed.
  void NotifyChanged();
  void NotifyHierarchyChanged();

 private:
  friend class SceneNode;
  friend class Engine;
  // Cheap when nothing watches the node and it has no children.
  void Changed() {
    Forget();
    if (observer_ || hasChildren()) NotifyChanged();
  }
  void Forget() const { worldValid_ = positionValid_ = false; }
  bool hasChildren() const;
  // The node got a parent outside SetParent (a tree attached under a node).
  void ForgetWorld();
  const glm::mat4& World() const;
  TransformObserver* observer_ = nullptr;
  SceneNode& node_;
  // The world matrix and position as last computed, until this node or one
  // above it moves or changes parent: the many world reads of a frame (every
  // coin's distance, every mesh drawn) do not each multiply up the chain of
  // parents. The position sits apart, where one read finds it.
  mutable bool worldValid_ = false;
  mutable bool positionValid_ = false;
  mutable glm::vec3 position_{0};
  mutable glm::mat4 world_{1};
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
};

// A rotation whose forward is `forward` and whose up is as close to `up` as it can be.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

}  // namespace solvane
