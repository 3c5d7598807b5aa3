/*
 * Finds nodes by name among a scene's roots; a path picks its root by the first part and leaves
 * the rest to that node's FindChild.
 */
#include "platform/scene/scene.h"

#include "platform/scene/scene_node.h"

namespace solvane {

// Defined here because destroying roots_ needs the complete SceneNode type.
Scene::~Scene() = default;

SceneNode* Scene::FindRoot(std::string_view name) const {
  for (auto& r : roots_)
    if (r->name() == name) return r.get();
  return nullptr;
}

SceneNode* Scene::FindByPath(std::string_view path) const {
  size_t slash = path.find('/');
  SceneNode* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->FindChild(path.substr(slash + 1));
}

}  // namespace solvane
