#pragma once
// Builds the node trees of a parsed scene or template file, detached from any
// scene, a slice at a time: first every node and component, then every field
// value, so references may point forward. Main thread only.
//
// Errors are reported as one line each, naming the file, the node path and the
// field; whatever is wrong is left out or left at its default and the rest loads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/scene/scene_node.h"

namespace solvane {

class Engine;

class SceneBuilder {
 public:
  // Finds a template that is not declared in the file itself (a template file).
  using TemplateLookup = std::function<SceneNode*(std::string_view name)>;
  enum class Kind { Scene, Template };

  SceneBuilder(Engine& engine, std::string file, Json document, Kind kind = Kind::Scene,
               TemplateLookup externalTemplates = {});
  SceneBuilder(const SceneBuilder&) = delete;
  ~SceneBuilder();

  // Does about `budget` nodes or components worth of work; true once everything is built.
  bool Step(int budget);
  bool done() const { return phase_ == Phase::Done; }
  // Share of the work done, 0..1.
  float progress() const;
  int errorCount() const { return errors_; }

  // After done(): the scene's root nodes (for a template file: its one root).
  std::vector<std::unique_ptr<SceneNode>> TakeRoots() { return std::move(roots_); }
  // After done(): the templates the file declares, by name.
  std::vector<std::pair<std::string, std::unique_ptr<SceneNode>>> TakeTemplates() {
    return std::move(templates_);
  }
  // Nodes built so far: of the scene, and of its templates.
  int nodeCount() const { return nodeCount_; }
  int templateNodeCount() const { return templateNodeCount_; }
  int componentCount() const { return componentCount_; }

  static constexpr int kMaxDepth = 64;
  // True when a scene document's nodes or templates nest deeper than
  // kMaxDepth. Such a scene is refused whole: built, it would lose whatever
  // lies below, its way back out included.
  static bool NestsTooDeep(const Json& document);

 private:
  struct PendingNode;
  struct PendingFields;
  struct NodeHead;
  class Context;
  // Templates are built and filled in before the scene's nodes, so that an
  // instance entry copies a finished template.
  enum class Phase { Header, TemplateNodes, TemplateFields, Nodes, Fields, Done };

  void ReadHeader();
  void ReadLayerNames(const Json& layers);
  // A node entry in steps: what it says of itself, the node made, its entries
  // (own fields, components, children, overrides), and where it is put.
  void BuildNode(PendingNode& item);
  bool ReadNodeHead(const PendingNode& item, NodeHead& head);
  const SceneNode* FindInstanceTemplate(const PendingNode& item, std::string& error) const;
  bool AdmitTemplate(const Json& entry, bool nameOk, NodeHead& head);
  std::unique_ptr<SceneNode> MakeNode(const NodeHead& head);
  void ReadNodeEntries(SceneNode& self, const PendingNode& item, const NodeHead& head);
  void AddComponentEntry(SceneNode& self, const Json& entry, size_t index, const NodeHead& head);
  void PlaceNode(std::unique_ptr<SceneNode> node, const PendingNode& item, const std::string& name);
  void ApplyFields(PendingFields& item);
  void ApplyOverrides(SceneNode& instance, const Json& overrides, const std::string& path);
  std::vector<PendingNode>& NodeQueueOf(int scope) {
    return scope == kSceneScopeId ? nodeQueue_ : templateQueue_;
  }
  std::vector<PendingFields>& FieldQueueOf(int scope) {
    return scope == kSceneScopeId ? fieldQueue_ : templateFieldQueue_;
  }
  static constexpr int kSceneScopeId = -1;
  void Report(std::string_view where, std::string_view field, std::string_view message);
  SceneNode* FindInScope(int scope, std::string_view path) const;
  SceneNode* FindTemplate(std::string_view name) const;

  Engine& engine_;
  std::string file_;
  Json doc_;
  Kind kind_;
  TemplateLookup external_;
  Phase phase_ = Phase::Header;
  std::vector<PendingNode> templateQueue_;
  size_t templateCursor_ = 0;
  std::vector<PendingFields> templateFieldQueue_;
  size_t templateFieldCursor_ = 0;
  std::vector<PendingNode> nodeQueue_;
  size_t nodeCursor_ = 0;
  std::vector<PendingFields> fieldQueue_;
  size_t fieldCursor_ = 0;
  int estimatedNodes_ = 1;
  std::vector<std::unique_ptr<SceneNode>> roots_;
  std::vector<std::pair<std::string, std::unique_ptr<SceneNode>>> templates_;
  int errors_ = 0;
  int nodeCount_ = 0;
  int templateNodeCount_ = 0;
  int componentCount_ = 0;
};

}  // namespace solvane
