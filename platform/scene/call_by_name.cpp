#include "platform/scene/call_by_name.h"

#include "platform/core/log.h"

namespace solvane {

Component* ComponentByName(const Ref<SceneNode>& node, std::string_view typeName) {
  SceneNode* n = node.Get();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  return n && type ? n->GetComponent(*type) : nullptr;
}

bool CallByName(const Ref<SceneNode>& node, std::string_view typeName, std::string_view method, const Arg& arg) {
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
