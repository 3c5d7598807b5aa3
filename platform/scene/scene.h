#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace solvane {

class SceneNode;
class Engine;

// A loaded scene: its root nodes in order.
class Scene : public Object {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  Scene(const Scene&) = delete;
  ~Scene() override;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<SceneNode>>& roots() const { return roots_; }
  int rootCount() const { return int(roots_.size()); }
  // A root node by name, inactive ones included.
  SceneNode* FindRoot(std::string_view name) const;
  // A node by path from the roots ("Canvas/Panel/Button"), inactive ones included.
  SceneNode* FindByPath(std::string_view path) const;
  bool isLoaded() const { return loaded_; }

 private:
  friend class Engine;
  friend class SceneNode;
  std::string name_;
  int buildIndex_;
  bool loaded_ = true;
  std::vector<std::unique_ptr<SceneNode>> roots_;
};

}  // namespace solvane
