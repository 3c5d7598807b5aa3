#pragma once
// Scene files on disk: the build list and reading a scene or template file.
// Reading and parsing touch no engine state, so they may run on a worker thread.
//
// A scene file (assets/scenes/NAME.json), see docs/scene-format.md:
//   {"layers": {"8": "Coins"},
//    "nodes": [{"name": "Canvas", "tag": "UI", "layer": "UI", "active": true,
//               "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//               "components": [{"type": "Button", "fields": {"onClick": [...]}}],
//               "children": [...]}],
//    "templates": [{"name": "Coin", ...}]}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"

namespace solvane {

// A parsed file, or why it could not be read. `file` is the path relative to
// the assets directory, as error lines name it.
struct SceneFileText {
  std::string file;
  Json json;
  std::string error;  // empty when the file was read and parsed
  bool ok() const { return error.empty(); }
};

// Reads `assetsRoot`/`file` and parses it as JSON.
SceneFileText ReadSceneFile(const std::string& assetsRoot, const std::string& file);
// Parses text already in memory (tests, the fuzz target).
SceneFileText ParseSceneText(std::string file, std::string_view text);

// A value as error lines quote it: the value itself when it is a plain one,
// else its kind (a nested value could be huge, or deep enough to overflow the stack).
std::string BriefJson(const Json& value);

// Scene and template names: letters, digits, space, '_', '-' and '.', not starting
// with '.', at most 100 characters. They become file names, so nothing else passes.
bool IsValidSceneName(std::string_view name);

// assets/scenes/build.json: {"scenes": ["Start", "CoinHunt", ...]}; the build
// index of a scene is its position.
class BuildList {
 public:
  BuildList() = default;
  explicit BuildList(std::vector<std::string> names) : names_(std::move(names)) {}

  // Reads the build file under `assetsRoot`. On failure logs one error line and
  // returns an empty list.
  static BuildList Load(const std::string& assetsRoot);
  // From parsed JSON; invalid or repeated names are reported and left out.
  static BuildList FromJson(const Json& json, std::string_view file, std::vector<std::string>& errors);

  int count() const { return int(names_.size()); }
  // -1 when the name is not in the list.
  int IndexOf(std::string_view name) const;
  // Empty when the index is out of range.
  std::string NameAt(int index) const;
  const std::vector<std::string>& names() const { return names_; }
  // The scene file of a listed scene, relative to the assets directory.
  static std::string FileOf(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

 private:
  std::vector<std::string> names_;
};

}  // namespace solvane
