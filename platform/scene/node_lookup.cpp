#include "platform/scene/node_lookup.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace solvane {

SceneNode* FindNodeByPath(Engine& engine, std::string_view path) {
  for (auto& scene : engine.scenes())
    if (SceneNode* n = scene->FindByPath(path)) return n;
  if (SceneNode* n = engine.persistentScene().FindByPath(path)) return n;
  return engine.Find(path);
}

}  // namespace solvane
