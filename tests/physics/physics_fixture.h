#pragma once
// A headless engine with helpers that place colliders, and a listener that
// writes the trigger hooks it hears into a list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace solvane::test {

class TriggerLog : public Behaviour {
  SOLVANE_COMPONENT(TriggerLog, Behaviour)

 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& other) override { events.push_back("enter " + other.node().name()); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.node().name()); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;

  SceneNode& Node(const std::string& name, const glm::vec3& position) {
    SceneNode* n = engine.CreateNode(name, &scene);
    n->transform().SetPosition(position);
    return *n;
  }
  BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size = glm::vec3(1)) {
    auto* b = Node(name, position).AddComponent<BoxCollider>();
    b->size = size;
    return *b;
  }
  SphereCollider& Sphere(const std::string& name, const glm::vec3& position, float radius, bool trigger) {
    auto* s = Node(name, position).AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return *s;
  }
  // Runs whole frames of one fixed step each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kStep);
  }

  Engine engine;
  Scene& scene = engine.CreateScene("Physics", 0);
};

}  // namespace solvane::test
