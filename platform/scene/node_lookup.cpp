/*
 * Tries the fuller searches first and falls back to looser ones, so the order of the attempts
 * decides which of several matching nodes is returned.
 */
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

SceneNode* FindNamedNode(std::string_view name) {
  Engine& engine = Engine::Current();
  if (SceneNode* active = engine.Find(name)) return active;
  SceneNode* found = nullptr;
  // Returning false after a match ends the walk, so the first match is kept.
  engine.ForEachNode(true, [&](SceneNode& n) {
    if (n.name() == name) found = &n;
    return !found;
  });
  return found;
}

}  // namespace solvane
