/*
 * Turns a parsed JSON document into detached node trees, in slices that a caller can spread over
 * frames. Step() drains four queues in a fixed order: template nodes, template fields, scene
 * nodes, scene fields. Building a node queues its children and its components' field objects, so
 * queues grow while they are drained and a parent is built before its children. A scope number
 * travels with queued items and decides which queue their followers join and which tree their
 * reference paths are read in. Queued items point into the document the builder owns, so it must
 * stay unchanged until the build is done.
 */
#include "platform/scene/scene_loader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/layers.h"

namespace solvane {

namespace {

// Scopes of a reference path: the scene's roots, or one template's own tree.
constexpr int kSceneScope = -1;
// Marks a template root that has no scope yet; AdmitTemplate() swaps it for an index into
// templates_. Real template scopes are 0 and up, so both special values have to stay negative.
constexpr int kNewTemplate = -2;

// True for 0, 1, 2, 4 and 5. Negative numbers pass as well, so the range has to be checked before
// this is asked, as ReadLayerNames() does.
bool IsBuiltInLayer(int layer) { return layer <= 2 || layer == 4 || layer == 5; }

}  // namespace

// One node entry waiting in templateQueue_ or nodeQueue_. It holds no node of its own: BuildNode()
// makes the node when the entry's turn comes.
struct SceneBuilder::PendingNode {
  // Points into doc_, not to a copy, so the entry is good only as long as the document is neither
  // changed nor moved.
  const Json* json;
  SceneNode* parent;  // null: a root of its scope
  int scope;
  // 0 for roots and one more for each level of children; ReadNodeHead() refuses an entry above
  // kMaxDepth.
  int depth;
  std::string parentPath;  // empty for roots
  // Set for the roots of a scene file's templates list. It only words error lines until the node's
  // final name is known, and stays empty when the entry has no text name.
  std::string templateName;
};

// One component's field values, put aside until the nodes of its phase exist. `where` is an owned
// string because the NodeHead it is copied from is gone by the time the fields are read.
struct SceneBuilder::PendingFields {
  Ref<Component> component;
  const Json* fields;
  std::string where;
  int scope;
};

// Carries the place of one value (node, field, scope) into the field readers, so that they can
// report errors and resolve references without knowing the builder.
class SceneBuilder::Context : public FieldContext {
 public:
  // `where` is kept as a view and must outlive the context; callers pass a string held by a
  // NodeHead or a PendingFields. `field` is taken by value because it is often composed on the
  // spot, as in "components[0]".
  Context(SceneBuilder& builder, std::string_view where, std::string field, int scope)
      : b_(builder), where_(where), field_(std::move(field)), scope_(scope) {}

  void Error(std::string_view message) override { b_.Report(where_, field_, message); }

  // Turns a reference object into a pointer. A null `type` means that the field wants a node,
  // otherwise it wants a component of that type. Each path that returns null has reported exactly
  // one error, so callers need not add one. For example, {"node": "Room/Lamp"} gives the node
  // itself for a node field, and that node's component of the field's type for a component field.
  Object* ResolveReference(const Json& value, const TypeInfo* type) override {
    if (!value.is_object()) {
      Error(fmt::format("expected a reference {{\"node\": \"PATH\"}}, found {}", value.type_name()));
      return nullptr;
    }
    // Unknown keys are refused before anything is looked up, so a misspelt "component" cannot
    // quietly turn into a plain node reference.
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() != "node" && it.key() != "component" && it.key() != "template") {
        Error(fmt::format("a reference has no entry '{}' (node, component, template)", it.key()));
        return nullptr;
      }
    }
    // Template references leave the scope aside: the name is looked up among the file's templates
    // first and then through the external lookup. The size check keeps "node" or "component" from
    // being combined with it.
    if (auto t = value.find("template"); t != value.end()) {
      if (type || value.size() != 1) {
        Error("a template reference is {\"template\": NAME} and only fits a node field");
        return nullptr;
      }
      if (!t->is_string()) {
        Error("a template name must be a text");
        return nullptr;
      }
      SceneNode* found = b_.FindTemplate(t->get<std::string>());
      if (!found) Error(fmt::format("no template named '{}'", t->get<std::string>()));
      return found;
    }
    auto n = value.find("node");
    if (n == value.end() || !n->is_string()) {
      Error("a reference needs a text 'node' path");
      return nullptr;
    }
    const std::string path = n->get<std::string>();
    // The path is read in the scope of the node that holds the field, so a field inside a template
    // cannot reach scene nodes, nor a scene field the inside of a template.
    SceneNode* node = b_.FindInScope(scope_, path);
    if (!node) {
      Error(fmt::format("no node at '{}'", path));
      return nullptr;
    }
    auto c = value.find("component");
    // Without a "component" entry the field's own type picks the component. Naming one narrows the
    // choice to a subtype, which is why IsA() is checked further down before the pointer is handed
    // to the field.
    if (c == value.end()) {
      if (!type) return node;
      Component* found = node->GetComponent(*type);
      if (!found) Error(fmt::format("node '{}' has no {}", path, type->name));
      return found;
    }
    if (!type) {
      Error("a node field takes no 'component'");
      return nullptr;
    }
    if (!c->is_string()) {
      Error("a component type name must be a text");
      return nullptr;
    }
    const TypeInfo* named = TypeRegistry::Find(c->get<std::string>());
    if (!named) {
      Error(fmt::format("no component type '{}'", c->get<std::string>()));
      return nullptr;
    }
    if (!named->IsA(*type)) {
      Error(fmt::format("{} is not a {}", named->name, type->name));
      return nullptr;
    }
    Component* found = node->GetComponent(*named);
    if (!found) Error(fmt::format("node '{}' has no {}", path, named->name));
    return found;
  }

 private:
  SceneBuilder& b_;
  std::string_view where_;
  std::string field_;
  int scope_;
};

SceneBuilder::SceneBuilder(Engine& engine, std::string file, Json document, Kind kind,
                           TemplateLookup externalTemplates)
    : engine_(engine),
      file_(std::move(file)),
      doc_(std::move(document)),
      kind_(kind),
      external_(std::move(externalTemplates)) {}

// Defined here because PendingNode and PendingFields are complete only in this file, and
// destroying the vectors that hold them needs the full types.
SceneBuilder::~SceneBuilder() = default;

// Counts the error and logs one line, leaving out the parts that are empty. ApplyFields() compares
// the count before and after a read to learn whether the reader has already complained, so errors
// have to pass through here to be noticed.
void SceneBuilder::Report(std::string_view where, std::string_view field, std::string_view message) {
  ++errors_;
  if (where.empty())
    Log::Error("{}: {}", file_, message);
  else if (field.empty())
    Log::Error("{}: {}: {}", file_, where, message);
  else
    Log::Error("{}: {}: {}: {}", file_, where, field, message);
}

// Share of queue entries already taken. With 10 estimated nodes, 4 queued field objects and 7
// nodes built it gives 7 / 14 = 0.5. The total grows while components queue their fields, and the
// clamp covers a document whose count is only an estimate.
float SceneBuilder::progress() const {
  if (phase_ == Phase::Done) return 1;
  // At least one field entry is assumed, so the division is never by zero and the share stays
  // below 1 while a component-free scene still has phases to pass.
  const size_t total =
      size_t(estimatedNodes_) + std::max<size_t>(fieldQueue_.size() + templateFieldQueue_.size(), 1);
  const size_t done = templateCursor_ + templateFieldCursor_ + nodeCursor_ + fieldCursor_;
  return std::clamp(float(done) / float(total), 0.0f, 1.0f);
}

// Header, node and field entries cost one unit each, and moving to the next phase is free. Done is
// reached only by a further turn of the loop: for a scene of one bare node, Step(2) spends one
// unit on the header and one on the node and returns false, and the next Step(1) runs through to
// Done. A budget of 0 or less does nothing but tell whether the build is done.
bool SceneBuilder::Step(int budget) {
  while (budget > 0 && phase_ != Phase::Done) {
    switch (phase_) {
      case Phase::Header:
        ReadHeader();
        phase_ = Phase::TemplateNodes;
        --budget;
        break;
      case Phase::TemplateNodes:
        if (templateCursor_ < templateQueue_.size()) {
          // A copy, not a reference: BuildNode() may push children onto this same queue, and the
          // vector's growth would leave a reference dangling. The cursor moves first, so a refused
          // entry is not tried again.
          PendingNode item = templateQueue_[templateCursor_++];
          BuildNode(item);
          --budget;
        } else {
          // By now each template node exists, so the references in template fields can point at
          // any node of their own tree.
          phase_ = Phase::TemplateFields;
        }
        break;
      case Phase::TemplateFields:
        if (templateFieldCursor_ < templateFieldQueue_.size()) {
          PendingFields item = templateFieldQueue_[templateFieldCursor_++];
          ApplyFields(item);
          --budget;
        } else {
          // Templates have their field values from here on. Moving to scene nodes earlier would
          // let instance entries clone templates that still hold defaults.
          phase_ = Phase::Nodes;
        }
        break;
      case Phase::Nodes:
        if (nodeCursor_ < nodeQueue_.size()) {
          // Copied for the same reason as in the template phase: children of a scene node join
          // nodeQueue_ while it is being drained.
          PendingNode item = nodeQueue_[nodeCursor_++];
          BuildNode(item);
          --budget;
        } else {
          phase_ = Phase::Fields;
        }
        break;
      case Phase::Fields:
        if (fieldCursor_ < fieldQueue_.size()) {
          PendingFields item = fieldQueue_[fieldCursor_++];
          ApplyFields(item);
          --budget;
        } else {
          phase_ = Phase::Done;
        }
        break;
      case Phase::Done:
        break;
    }
  }
  return phase_ == Phase::Done;
}

// Walks the lists with its own stack instead of recursion, so a very deep document cannot exhaust
// the call stack here. The top lists have depth 0, so nodes at depths 0 to 64 pass and a first
// entry at depth 65 makes it true, the same limit ReadNodeHead() applies to single entries.
bool SceneBuilder::NestsTooDeep(const Json& document) {
  if (!document.is_object()) return false;
  std::vector<std::pair<const Json*, int>> stack;
  for (const char* key : {"nodes", "templates"})
    if (auto list = document.find(key); list != document.end()) stack.push_back({&*list, 0});
  while (!stack.empty()) {
    auto [list, depth] = stack.back();
    stack.pop_back();
    // Lists of the wrong type are no matter of depth; they are skipped here and reported while the
    // scene is built.
    if (!list->is_array()) continue;
    // An empty list below the limit holds no node that could be lost, so it does not count.
    if (depth > kMaxDepth && !list->empty()) return true;
    for (auto& node : *list)
      if (node.is_object())
        if (auto c = node.find("children"); c != node.end()) stack.push_back({&*c, depth + 1});
  }
  return false;
}

namespace {

// Counts the node entries of a list, children included, up front so that
// progress moves evenly.
int CountNodeEntries(const Json& list) {
  int n = 0;
  std::vector<std::pair<const Json*, int>> stack;
  stack.push_back({&list, 0});
  while (!stack.empty()) {
    auto [j, depth] = stack.back();
    stack.pop_back();
    if (!j->is_array() || depth > SceneBuilder::kMaxDepth) continue;
    for (auto& node : *j) {
      // Entries that are not objects count too, since each of them still takes a queue turn and a
      // unit of budget before it is refused.
      ++n;
      if (!node.is_object()) continue;
      if (auto c = node.find("children"); c != node.end()) stack.push_back({&*c, depth + 1});
    }
  }
  return n;
}

}  // namespace

// Its own step because the file's layer names are set before any node reads
// one, each wrong entry one error line.
void SceneBuilder::ReadLayerNames(const Json& v) {
  if (!v.is_object()) {
    Report("layers", "", "expected {\"INDEX\": \"NAME\", ...}");
    return;
  }
  for (auto l = v.begin(); l != v.end(); ++l) {
    // -1 stands for any key that is no index. std::stoi() throws on text without a number and on
    // overflow, and stops quietly at trailing characters: for "3x" it gives 3 with used = 1, which
    // differs from the key's length 2 and is refused.
    int index = -1;
    try {
      size_t used = 0;
      index = std::stoi(l.key(), &used);
      if (used != l.key().size()) index = -1;
    } catch (const std::exception&) {
      index = -1;
    }
    if (index < 0 || index >= LayerMask::kLayerCount) {
      Report("layers", l.key(), "not a layer index 0..31");
    } else if (!l.value().is_string() || l.value().get<std::string>().empty()) {
      // A built-in layer may be listed under its own name, which changes nothing; only a different
      // name is an error.
      Report("layers", l.key(), "a layer name must be a non-empty text");
    } else if (IsBuiltInLayer(index) && LayerMask::LayerToName(index) != l.value().get<std::string>()) {
      Report("layers", l.key(),
             fmt::format("layer {} is the built-in '{}'", index, LayerMask::LayerToName(index)));
    } else {
      // A name may stand for one layer only, or NameToLayer() could not give a definite answer.
      // Naming a layer again as it is already named passes, because `other` then equals `index`.
      int other = LayerMask::NameToLayer(l.value().get<std::string>());
      if (other >= 0 && other != index)
        Report("layers", l.key(),
               fmt::format("'{}' already names layer {}", l.value().get<std::string>(), other));
      else
        LayerMask::SetLayerName(index, l.value().get<std::string>());
    }
  }
}

// Fills the root queues and estimates the work. On a document of the wrong type it returns with
// the queues empty, so the later phases fall straight through to Done with one error counted.
void SceneBuilder::ReadHeader() {
  if (kind_ == Kind::Template) {
    if (!doc_.is_object()) {
      Report("", "", fmt::format("a template file holds one node object, found {}", doc_.type_name()));
      return;
    }
    // The whole document is the template's root entry. It takes the same path as a template
    // declared in a scene file, so the finished tree ends up in templates_ and is fetched with
    // TakeTemplates().
    templateQueue_.push_back({&doc_, nullptr, kNewTemplate, 0, "", ""});
    if (auto c = doc_.find("children"); c != doc_.end()) estimatedNodes_ = 1 + CountNodeEntries(*c);
    return;
  }
  if (!doc_.is_object()) {
    Report("", "",
           fmt::format("a scene file holds an object {{\"nodes\": [...]}}, found {}", doc_.type_name()));
    return;
  }
  // Starts from 0 because the member begins at 1, the value for a document that could not be
  // counted; the last line brings an empty scene back to 1.
  estimatedNodes_ = 0;
  for (auto it = doc_.begin(); it != doc_.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "layers") {
      ReadLayerNames(v);
    } else if (key == "templates" || key == "nodes") {
      if (!v.is_array()) {
        Report(key, "", fmt::format("expected a list of nodes, found {}", v.type_name()));
        // Only this entry is passed over. The loops below check the type again, so a bad "nodes"
        // does not keep good "templates" from loading.
        continue;
      }
      estimatedNodes_ += CountNodeEntries(v);
    } else {
      Report("", "", fmt::format("unknown entry '{}' (nodes, templates, layers)", key));
    }
  }
  // Templates first, so that references to them resolve wherever they appear.
  if (auto t = doc_.find("templates"); t != doc_.end() && t->is_array()) {
    for (auto& node : *t) {
      // Only for the wording of error lines, so a missing or wrong name is not reported here;
      // AdmitTemplate() does that.
      std::string name = node.is_object() && node.contains("name") && node["name"].is_string()
                             ? node["name"].get<std::string>()
                             : "";
      templateQueue_.push_back({&node, nullptr, kNewTemplate, 0, "", name});
    }
  }
  if (auto n = doc_.find("nodes"); n != doc_.end() && n->is_array())
    for (auto& node : *n) nodeQueue_.push_back({&node, nullptr, kSceneScope, 0, "", ""});
  estimatedNodes_ = std::max(estimatedNodes_, 1);
}

// What a node entry says of itself, read before the node is made: its name,
// where it stands (for the error lines) and the template an instance copies.
struct SceneBuilder::NodeHead {
  // Taken from the entry's own "name", else the copied template's name, else the text of
  // "instance", else "Node".
  std::string name;
  std::string path;
  std::string where;
  int scope = kSceneScope;              // the scope its references and children are read in
  const SceneNode* original = nullptr;  // the template an instance entry copies
};

// The order matters: the head decides name and scope, the node has to exist before its entries can
// change it, and it is placed last. Children queued in between keep a pointer to the node, which
// stays good because placing it moves the ownership and not the object.
void SceneBuilder::BuildNode(PendingNode& item) {
  NodeHead head;
  if (!ReadNodeHead(item, head)) return;
  std::unique_ptr<SceneNode> node = MakeNode(head);
  ReadNodeEntries(*node, item, head);
  PlaceNode(std::move(node), item, head.name);
}

// Its own step because a node entry that cannot be placed or named is left out
// whole, before anything of it is made: false after its error line.
bool SceneBuilder::ReadNodeHead(const PendingNode& item, NodeHead& head) {
  const Json& j = *item.json;
  const bool isTemplateRoot = item.scope == kNewTemplate;
  std::string prefix;
  if (isTemplateRoot) {
    // The name given in the header serves until the real one is known.
    prefix = "template '" + item.templateName + "', ";
  } else if (item.scope >= 0) {
    // The index is valid here: a template's children leave the queue only after its root has been
    // placed in templates_.
    prefix = "template '" + templates_[size_t(item.scope)].first + "', ";
  }
  // Captures the prefix by reference, so the later change of a template root's prefix shows in the
  // lines made after it.
  auto whereOf = [&](const std::string& path) { return prefix + "node '" + path + "'"; };
  // Leads to lines such as "node 'Room/?'" for an entry too broken to have a name, or "node '?'"
  // for a root.
  const std::string unnamed = item.parentPath.empty() ? "" : item.parentPath + "/";
  if (!j.is_object()) {
    Report(whereOf(unnamed + "?"), "", fmt::format("expected a node object, found {}", j.type_name()));
    return false;
  }
  if (item.depth > kMaxDepth) {
    Report(whereOf(unnamed + "?"), "", fmt::format("nodes nest deeper than {}", kMaxDepth));
    return false;
  }
  std::string instanceError;
  // An error is held back until the node's path is known, so that its line can name the node.
  head.original = FindInstanceTemplate(item, instanceError);
  const auto instance = j.find("instance");
  head.name = head.original                                  ? head.original->name()
              : instance != j.end() && instance->is_string() ? instance->get<std::string>()
                                                             : "Node";
  bool nameOk = true;
  if (auto n = j.find("name"); n != j.end()) {
    if (n->is_string())
      head.name = n->get<std::string>();
    else
      nameOk = false;
  }
  if (isTemplateRoot) prefix = "template '" + head.name + "', ";
  head.path = item.parentPath.empty() ? head.name : item.parentPath + "/" + head.name;
  head.where = whereOf(head.path);
  // A wrong name alone does not cost the node: it keeps the fallback name. Only a template in a
  // scene file is then refused, by AdmitTemplate().
  if (!nameOk) Report(head.where, "name", "a node name must be a text");

  head.scope = item.scope;
  if (isTemplateRoot && !AdmitTemplate(j, nameOk, head)) return false;
  if (!instanceError.empty()) {
    Report(head.where, "instance", instanceError);
    return false;
  }
  return true;
}

// Its own step because an instance entry is checked before the node is named:
// the template it copies gives the node its name unless it has its own. Null
// (and `error` says why, when there is an instance entry) when it copies none.
const SceneNode* SceneBuilder::FindInstanceTemplate(const PendingNode& item, std::string& error) const {
  // An instance entry copies a finished template; its own entries then change the copy.
  const Json& j = *item.json;
  const auto instance = j.find("instance");
  const SceneNode* original = nullptr;
  if (instance != j.end()) {
    // Template roots carry kNewTemplate and their children an index, so both are refused.
    // Templates are therefore never built out of one another by instance entries, and the order in
    // which they are declared has no effect on copies.
    if (item.scope != kSceneScope)
      error = "an instance stands in the scene, not inside a template";
    else if (!instance->is_string())
      error = "an instance names its template: {\"instance\": NAME}";
    else if (!(original = FindTemplate(instance->get<std::string>())))
      error = fmt::format("no template named '{}'", instance->get<std::string>());
  }
  return original;
}

// Its own step because a template's root opens a scope of its own, under a
// name no other template of the file has: false after its error line.
bool SceneBuilder::AdmitTemplate(const Json& j, bool nameOk, NodeHead& head) {
  // A template file may leave out the name and then gets the fallback, as its caller looks it up
  // by file. In a scene file the name is the only way to refer to the template.
  if (kind_ == Kind::Scene && (!j.contains("name") || !nameOk || head.name.empty())) {
    Report(head.where, "name", "a template needs a name");
    return false;
  }
  auto same =
      std::find_if(templates_.begin(), templates_.end(), [&](auto& t) { return t.first == head.name; });
  // The first declaration stays; the later one is dropped with its children.
  if (same != templates_.end()) {
    Report(head.where, "name", fmt::format("a template named '{}' is declared twice", head.name));
    return false;
  }
  // The index the root is about to get. It holds because no other template is placed between this
  // line and PlaceNode() for the same entry.
  head.scope = int(templates_.size());
  return true;
}

// Its own step because an instance is a finished copy, counted node by node,
// while any other entry starts as one empty node.
std::unique_ptr<SceneNode> SceneBuilder::MakeNode(const NodeHead& head) {
  // A plain entry adds one node to the count of its side. Copies count towards the scene only,
  // since instance entries are refused elsewhere.
  if (!head.original) {
    ++(head.scope == kSceneScope ? nodeCount_ : templateNodeCount_);
    return SceneNode::CreateDetached(head.name);
  }
  std::unique_ptr<SceneNode> node = engine_.CloneDetached(*head.original);
  node->SetName(head.name);
  std::vector<const SceneNode*> stack{node.get()};
  while (!stack.empty()) {
    const SceneNode* n = stack.back();
    stack.pop_back();
    ++nodeCount_;
    componentCount_ += int(n->components().size());
    for (auto& child : n->children()) stack.push_back(child.get());
  }
  return node;
}

namespace {

// A node's own fields: its tag, layer, active flag and local transform. False
// when `key` is none of them.
bool ReadNodeOwnField(SceneNode& self, const std::string& key, const Json& v, FieldContext& ctx) {
  // Each value is read into a local first and set only if the read succeeds, so a bad value leaves
  // the node at its default, or an instance at its template's value.
  if (key == "tag") {
    std::string tag;
    if (FieldCodec<std::string>::Read(v, tag, ctx)) self.SetTag(std::move(tag));
  } else if (key == "layer") {
    int layer = 0;
    if (ReadLayer(v, layer, ctx)) self.SetLayer(layer);
  } else if (key == "active") {
    bool active = true;
    if (FieldCodec<bool>::Read(v, active, ctx)) self.SetActive(active);
  } else if (key == "position") {
    glm::vec3 p(0);
    if (FieldCodec<glm::vec3>::Read(v, p, ctx)) self.transform().SetLocalPosition(p);
  } else if (key == "scale") {
    glm::vec3 s(1);
    if (FieldCodec<glm::vec3>::Read(v, s, ctx)) self.transform().SetLocalScale(s);
  } else if (key == "rotation") {
    // Four numbers are a quaternion, anything else is read as three Euler angles. The file puts w
    // last while glm::quat takes it first: [0, 0, 0, 1] becomes quat(1, 0, 0, 0), no rotation.
    if (v.is_array() && v.size() == 4) {
      glm::vec4 q(0);
      if (FieldCodec<glm::vec4>::Read(v, q, ctx)) {
        // Compares the squared length, so quaternions up to a length of about 0.000001 count as
        // zero; they describe no direction to turn to.
        if (glm::dot(q, q) > 1e-12f)
          self.transform().SetLocalRotation(glm::quat(q.w, q.x, q.y, q.z));
        else
          ctx.Error("a rotation quaternion [x, y, z, w] must not be zero");
      }
    } else {
      glm::vec3 e(0);
      if (FieldCodec<glm::vec3>::Read(v, e, ctx)) self.transform().SetLocalEulerAngles(e);
    }
  } else {
    return false;
  }
  // True even when the value was refused: the key is known, and the caller would otherwise report
  // it as an unknown entry as well.
  return true;
}

}  // namespace

// Its own step because the entries are read in the file's order, each one
// error line at most, whatever else the node has.
void SceneBuilder::ReadNodeEntries(SceneNode& self, const PendingNode& item, const NodeHead& head) {
  const Json& j = *item.json;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    Context ctx(*this, head.where, key, head.scope);
    // Both were used up by ReadNodeHead() and must not fall through to the unknown-entry error.
    if (key == "name" || key == "instance") continue;
    if (key == "overrides") {
      if (head.original)
        ApplyOverrides(self, v, head.path);
      else
        ctx.Error("overrides change the copy of an instance entry; this node has no 'instance'");
    } else if (key == "components") {
      if (!v.is_array()) {
        ctx.Error(fmt::format("expected a list of components, found {}", v.type_name()));
        continue;
      }
      // A wrong component entry is skipped alone; the rest of the list is still added.
      for (size_t i = 0; i < v.size(); ++i) AddComponentEntry(self, v[i], i, head);
    } else if (key == "children") {
      if (!v.is_array()) {
        ctx.Error(fmt::format("expected a list of nodes, found {}", v.type_name()));
        continue;
      }
      for (auto& child : v)
        NodeQueueOf(head.scope).push_back({&child, &self, head.scope, item.depth + 1, head.path, ""});
    } else if (!ReadNodeOwnField(self, key, v, ctx)) {
      ctx.Error(
          "unknown node entry (name, tag, layer, active, position, rotation, scale, components, children, "
          "instance, overrides)");
    }
  }
}

// Its own step because a component is added now and its fields are queued for
// later, once every node exists, so that references may point forward.
void SceneBuilder::AddComponentEntry(SceneNode& self, const Json& c, size_t index, const NodeHead& head) {
  Context cctx(*this, head.where, fmt::format("components[{}]", index), head.scope);
  if (!c.is_object()) {
    cctx.Error(fmt::format("expected {{\"type\": NAME, \"fields\": {{...}}}}, found {}", c.type_name()));
    return;
  }
  auto type = c.find("type");
  if (type == c.end() || !type->is_string()) {
    cctx.Error("a component needs a text 'type'");
    return;
  }
  const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
  if (!info) {
    cctx.Error(fmt::format("unknown component type '{}'", type->get<std::string>()));
    return;
  }
  if (!info->create) {
    cctx.Error(fmt::format("component type '{}' cannot be created from a scene", info->name));
    return;
  }
  // An unknown entry or a wrong "fields" does not stop the component from being added. It keeps
  // its defaults and its fields are not queued, so references to it still resolve.
  bool entriesOk = true;
  for (auto e = c.begin(); e != c.end(); ++e) {
    if (e.key() != "type" && e.key() != "fields") {
      cctx.Error(fmt::format("a component has no entry '{}' (type, fields)", e.key()));
      entriesOk = false;
    }
  }
  auto fields = c.find("fields");
  if (fields != c.end() && !fields->is_object()) {
    cctx.Error(fmt::format("{}: 'fields' must be an object, found {}", info->name, fields->type_name()));
    entriesOk = false;
  }
  Component* added = self.AddComponent(*info);
  if (!added) return;
  ++componentCount_;
  if (entriesOk && fields != c.end())
    FieldQueueOf(head.scope).push_back({Ref<Component>(added), &*fields, head.where, head.scope});
}

// Its own step because a built node goes one of three places: under its
// parent, among the file's templates, or among the scene's roots.
void SceneBuilder::PlaceNode(std::unique_ptr<SceneNode> node, const PendingNode& item,
                             const std::string& name) {
  // A parent wins over the scope: only roots have none, and a root still marked kNewTemplate opens
  // a template while any other belongs to the scene.
  if (item.parent)
    engine_.Attach(std::move(node), *item.parent);
  else if (item.scope == kNewTemplate)
    templates_.emplace_back(name, std::move(node));
  else
    roots_.push_back(std::move(node));
}

void SceneBuilder::ApplyFields(PendingFields& item) {
  Component* c = item.component.Get();
  // The handle is empty when the component has gone since it was queued; its values are then
  // dropped without an error.
  if (!c) return;
  const TypeInfo& type = c->GetType();
  for (auto it = item.fields->begin(); it != item.fields->end(); ++it) {
    Context ctx(*this, item.where, type.name + "." + it.key(), item.scope);
    const FieldInfo* field = type.FindField(it.key());
    if (!field) {
      ctx.Error(fmt::format("{} has no field '{}'", type.name, it.key()));
      continue;
    }
    // Lets the check after the read tell a reader that has already reported from one that merely
    // returned false, so a bad value gets its line and not a second one for the same cause.
    const int before = errors_;
    bool ok = false;
    try {
      ok = field->read(static_cast<void*>(c), it.value(), ctx);
    } catch (const std::exception& e) {
      ctx.Error(fmt::format("cannot be read: {}", e.what()));
      continue;
    }
    if (!ok && errors_ == before) ctx.Error("the value does not fit the field");
  }
}

// Finds the targets at once, since the copy is complete, but queues the values for the Fields
// phase, where they can refer to any scene node. Children listed in the instance entry itself are
// still waiting in the queue, so an override cannot name them.
void SceneBuilder::ApplyOverrides(SceneNode& instance, const Json& list, const std::string& path) {
  const std::string where = "node '" + path + "'";
  if (!list.is_array()) {
    Report(where, "overrides",
           fmt::format(
               "expected a list of {{\"node\": PATH, \"component\": TYPE, \"fields\": {{...}}}}, found {}",
               list.type_name()));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& o = list[i];
    const std::string label = fmt::format("overrides[{}]", i);
    if (!o.is_object()) {
      Report(where, label, fmt::format("expected an object, found {}", o.type_name()));
      continue;
    }
    bool ok = true;
    for (auto e = o.begin(); e != o.end(); ++e) {
      if (e.key() != "node" && e.key() != "component" && e.key() != "fields") {
        Report(where, label, fmt::format("an override has no entry '{}' (node, component, fields)", e.key()));
        ok = false;
      }
    }
    if (!ok) continue;
    // The path walks down from the instance itself; none names the instance.
    SceneNode* target = &instance;
    std::string targetPath = path;
    if (auto n = o.find("node"); n != o.end()) {
      if (!n->is_string()) {
        Report(where, label, "an override's 'node' is a text path below the instance");
        continue;
      }
      const std::string below = n->get<std::string>();
      // An absent or empty path means the instance itself. For an instance at "Hall/Lamp", the
      // path "Bulb" gives the target path "Hall/Lamp/Bulb", used only in error lines.
      if (!below.empty()) {
        target = instance.FindChild(below);
        if (!target) {
          Report(where, label, fmt::format("the copy has no node at '{}'", below));
          continue;
        }
        targetPath += "/" + below;
      }
    }
    auto c = o.find("component");
    if (c == o.end() || !c->is_string()) {
      Report(where, label, "an override needs a text 'component' type");
      continue;
    }
    const TypeInfo* type = TypeRegistry::Find(c->get<std::string>());
    Component* component = type ? target->GetComponent(*type) : nullptr;
    if (!component) {
      Report(where, label,
             type ? fmt::format("node '{}' has no {}", targetPath, type->name)
                  : fmt::format("no component type '{}'", c->get<std::string>()));
      continue;
    }
    auto fields = o.find("fields");
    if (fields == o.end() || !fields->is_object()) {
      Report(where, label, "an override needs 'fields': {...}");
      continue;
    }
    // Scene scope, because the copy is part of the scene: a reference in an override is a path
    // from a scene root, not from the template's.
    fieldQueue_.push_back({Ref<Component>(component), &*fields, "node '" + targetPath + "'", kSceneScope});
  }
}

// Splits off the first segment to pick the root and leaves the rest to FindChild():
// "Room/Door/Handle" looks for a root "Room" and then for "Door/Handle" below it. An empty path
// finds nothing.
SceneNode* SceneBuilder::FindInScope(int scope, std::string_view path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  SceneNode* root = nullptr;
  if (scope == kSceneScope) {
    for (auto& r : roots_) {
      // Scene roots may share a name, so the search goes on to the next one when the rest of the
      // path is not under this one. A bare name gives the first match.
      if (r->name() != head) continue;
      if (slash == std::string_view::npos) return r.get();
      if (SceneNode* found = r->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
  }
  if (scope < 0 || size_t(scope) >= templates_.size()) return nullptr;
  root = templates_[size_t(scope)].second.get();
  // A template has a single root, so a path in it begins with that root's name.
  if (root->name() != head) return nullptr;
  return slash == std::string_view::npos ? root : root->FindChild(path.substr(slash + 1));
}

// The file's own templates come first and so hide an external one of the same name. Without an
// external lookup the search ends here with null.
SceneNode* SceneBuilder::FindTemplate(std::string_view name) const {
  for (auto& [n, node] : templates_)
    if (n == name) return node.get();
  return external_ ? external_(name) : nullptr;
}

}  // namespace solvane
