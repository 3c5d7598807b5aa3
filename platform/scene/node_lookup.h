#pragma once
// How play scripts and tools name a node: by path, in any open scene.

#include <string_view>

namespace solvane {

class Engine;
class SceneNode;

// The node at `path` from the roots of an open scene or of the surviving
// nodes, inactive nodes included; else a node name or partial path among the
// active nodes (Engine::Find). Null when there is none.
SceneNode* FindNodeByPath(Engine& engine, std::string_view path);

// The scene object named `name`: an active one first, else an inactive one,
// as behaviours find the peers they know by name on start. Null when none.
SceneNode* FindNamedNode(std::string_view name);

}  // namespace solvane
