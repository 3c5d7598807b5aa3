#pragma once
// The plain-loop baseline of the engine benchmark. The loops live in their own
// translation unit, which sees only the base classes, so every call in them is
// a real virtual call: the optimiser cannot inline an overrider it never sees.

#include <vector>

namespace solvane {

class Component;

namespace bench {

// A small polymorphic object; its concrete types are defined where the objects are made.
struct CompactObject {
  virtual ~CompactObject() = default;
  virtual void Update() = 0;
};

void UpdateAll(const std::vector<CompactObject*>& objects);
// Calls each component's each-frame hook, as the engine does.
void UpdateAll(const std::vector<Component*>& components);

}  // namespace bench
}  // namespace solvane
