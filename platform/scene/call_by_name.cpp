/*
 * Finds components by registered type name and runs their operations by method name through the
 * engine. The lookups return null silently, while the calls log what was missing and return false.
 */
#include "platform/scene/call_by_name.h"

#include "platform/core/log.h"

namespace solvane {

Component* ComponentByName(const Ref<SceneNode>& node, std::string_view typeName) {
  SceneNode* n = node.Get();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  return n && type ? n->GetComponent(*type) : nullptr;
}

Component* FindComponentByName(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type) return nullptr;
  Component* found = nullptr;
  // The callback's result says whether to go on, so the walk ends at the first match.
  Engine::Current().ForEachNode(false, [&](SceneNode& n) {
    found = n.GetComponent(*type);
    return !found;
  });
  return found;
}

bool CallByName(Component* target, std::string_view typeName, std::string_view method, const Arg& arg) {
  if (!target) {
    Log::Error("call {}.{}: no {} in the scene", typeName, method, typeName);
    return false;
  }
  return Engine::Current().CallMethod(*target, method, arg);
}

bool CallByName(const Ref<SceneNode>& node, std::string_view typeName, std::string_view method, const Arg& arg) {
  // Checked here as well as in ComponentByName, so that an unlinked node and a missing component
  // give different error lines. An unregistered type name is reported as a missing component.
  SceneNode* n = node.Get();
  if (!n) {
    Log::Error("call {}.{}: no node linked", typeName, method);
    return false;
  }
  Component* c = ComponentByName(node, typeName);
  if (!c) {
    Log::Error("call {}.{}: node '{}' has no {}", typeName, method, n->path(), typeName);
    return false;
  }
  // CallMethod names the node, type and operation itself when the operation is missing.
  return Engine::Current().CallMethod(*c, method, arg);
}

}  // namespace solvane
