/*
 * Each overload walks its vector in order and calls Update once per pointer, none of which may be
 * null.
 */
#include "bench/virtual_loop.h"

#include "platform/scene/component.h"

namespace solvane::bench {

void UpdateAll(const std::vector<CompactObject*>& objects) {
  for (CompactObject* o : objects) o->Update();
}

void UpdateAll(const std::vector<Component*>& components) {
  for (Component* c : components) c->Update();
}

}  // namespace solvane::bench
