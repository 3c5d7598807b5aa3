// Play-script commands about scenes, nodes and operations called by name.

#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/scene/node_lookup.h"
#include "platform/scene/scene_manager.h"
#include "platform/script/commands.h"

namespace solvane {

namespace {

std::string OpenScenes(Engine& engine) {
  std::string out;
  for (auto& s : engine.scenes()) out += (out.empty() ? "" : ", ") + s->name();
  return out.empty() ? "no open scene" : "open scenes: " + out;
}

// An empty result means the word does not read as `kind`, which the call command turns into its
// error; None accepts no word at all.
std::optional<Arg> ParseArg(const std::string& word, ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return std::nullopt;
    case ArgKind::Text:
      return Arg{word};
    case ArgKind::Bool:
      if (word == "true" || word == "1") return Arg{true};
      if (word == "false" || word == "0") return Arg{false};
      return std::nullopt;
    case ArgKind::Int:
      if (auto v = script::ParseInteger(word)) return Arg{static_cast<int>(*v)};
      return std::nullopt;
    case ArgKind::Float:
      if (auto v = script::ParseNumber(word)) return Arg{static_cast<float>(*v)};
      return std::nullopt;
  }
  return std::nullopt;
}

// `self`: the node's own flag; otherwise active in the hierarchy (its parents shown too).
script::Status ExpectActive(script::Context& ctx, bool wantActive, bool self) {
  const std::string& path = ctx.Arg(0);
  SceneNode* n = FindNodeByPath(ctx.engine, path);
  // Checked before either state, so a missing node fails expect-inactive as well.
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", path));
  const bool active = self ? n->activeSelf() : n->activeInHierarchy();
  if (active == wantActive) return script::Status::Done;
  if (self) return ctx.Fail(fmt::format("'{}' is {} itself", path, active ? "active" : "inactive"));
  // The node's own flag tells the two causes apart: set, yet not active in the hierarchy, means
  // something above hides it.
  if (wantActive)
    return ctx.Fail(n->activeSelf() ? fmt::format("'{}' is inactive: a parent is hidden", path)
                                    : fmt::format("'{}' is inactive", path));
  return ctx.Fail(fmt::format("'{}' is active", path));
}

// The component of the named type on the node at PATH (words 0 and 1).
Component* FindComponent(script::Context& ctx) {
  SceneNode* n = FindNodeByPath(ctx.engine, ctx.Arg(0));
  // Fail is called for its message and the comma then yields null, so a caller that gets null
  // returns Failed without a second message.
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0))), nullptr;
  const TypeInfo* type = TypeRegistry::Find(ctx.Arg(1));
  if (!type) return ctx.Fail(fmt::format("no component type '{}'", ctx.Arg(1))), nullptr;
  Component* c = n->GetComponent(*type);
  if (!c) ctx.Fail(fmt::format("'{}' has no {}", ctx.Arg(0), ctx.Arg(1)));
  return c;
}

struct FieldTarget {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
};

// Resolves words 0 to 2 in order (node, component, field) and stops at the first that is missing;
// an empty result has its message set already.
std::optional<FieldTarget> FindField(script::Context& ctx) {
  Component* c = FindComponent(ctx);
  if (!c) return std::nullopt;
  const FieldInfo* f = c->GetType().FindField(ctx.Arg(2));
  if (!f) return ctx.Fail(fmt::format("{} has no field '{}'", ctx.Arg(1), ctx.Arg(2))), std::nullopt;
  return FieldTarget{c, f};
}

// The word as a scene-file value: JSON when it reads as JSON, else text.
Json ValueOf(const std::string& word) {
  // The false turns off exceptions, so text that is not JSON comes back discarded. 12 becomes a
  // number and true a boolean, Door stays text, and a quoted "12" is a string.
  Json j = Json::parse(word, nullptr, false);
  return j.is_discarded() ? Json(word) : j;
}

// Equal as the field holds them: numbers compare at float precision, since a
// float field writes 0.1f as 0.100000001490116.
bool SameValue(const Json& held, const Json& want) {
  // Both sides are narrowed to float: 0.1 as typed and 0.100000001490116 as written differ as
  // doubles but give the same float.
  if (held.is_number() && want.is_number())
    return static_cast<float>(held.get<double>()) == static_cast<float>(want.get<double>());
  // Compared element by element, because the library's own comparison would hold the numbers
  // inside to full double precision.
  if (held.is_array() && want.is_array()) {
    if (held.size() != want.size()) return false;
    for (size_t i = 0; i < held.size(); ++i)
      if (!SameValue(held[i], want[i])) return false;
    return true;
  }
  if (held.is_object() && want.is_object()) {
    // With equal sizes, finding each held key in `want` proves that neither side has a key the
    // other lacks.
    if (held.size() != want.size()) return false;
    for (auto it = held.begin(); it != held.end(); ++it)
      if (!want.contains(it.key()) || !SameValue(it.value(), want[it.key()])) return false;
    return true;
  }
  return held == want;
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_scenes, "expect-scenes NAME...",
                       "exactly these scenes are open, in this order") {
  // Word 0 is the command itself. Order counts in the comparison, and with no names given it
  // passes only when no scene is open.
  std::vector<std::string> want(ctx.line.words.begin() + 1, ctx.line.words.end());
  std::vector<std::string> open;
  for (auto& s : ctx.engine.scenes()) open.push_back(s->name());
  if (open == want) return script::Status::Done;
  return ctx.Fail(OpenScenes(ctx.engine));
}

SOLVANE_SCRIPT_COMMAND(expect_active_scene, "expect-active-scene NAME", "the active scene is NAME") {
  Scene* active = ctx.engine.activeScene();
  if (active && active->name() == ctx.Rest(0)) return script::Status::Done;
  return ctx.Fail(active ? fmt::format("the active scene is '{}'", active->name()) : "no scene is active");
}

SOLVANE_SCRIPT_COMMAND(expect_children, "expect-children PATH N", "the node at PATH has N children") {
  SceneNode* n = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0)));
  const auto want = ctx.IntArg(1);
  if (!want) return ctx.Fail("expected a count");
  // Direct children only, hidden ones included; grandchildren do not count.
  const int have = int(n->children().size());
  if (have == *want) return script::Status::Done;
  return ctx.Fail(fmt::format("'{}' has {} children", ctx.Arg(0), have));
}

namespace {
// Where remember-position last saw each node, for expect-moved.
std::map<std::string, glm::vec3>& RememberedPositions() {
  // Keyed by the path as typed, not by node, so a note outlives its node and its scene: whatever
  // stands at that path later is measured against it. The map lasts as long as the process.
  static std::map<std::string, glm::vec3> positions;
  return positions;
}
}  // namespace

SOLVANE_SCRIPT_COMMAND(remember_position, "remember-position PATH",
                       "notes where the node at PATH stands, for expect-moved") {
  SceneNode* n = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0)));
  RememberedPositions()[ctx.Arg(0)] = n->transform().position();
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    expect_moved, "expect-moved PATH MIN MAX",
    "the node at PATH stands MIN to MAX units across the ground from where remember-position saw it") {
  SceneNode* n = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0)));
  const auto lo = ctx.FloatArg(1);
  const auto hi = ctx.FloatArg(2);
  // Tests whether both numbers could be read, not their value: 0 is a valid bound.
  if (!lo || !hi) return ctx.Fail("expected two distances");
  auto it = RememberedPositions().find(ctx.Arg(0));
  if (it == RememberedPositions().end())
    return ctx.Fail(fmt::format("no remember-position {} before", ctx.Arg(0)));
  glm::vec3 d = n->transform().position() - it->second;
  // Height is dropped so that a jump or a slope adds nothing: from (0, 0, 0) to (3, 5, 4) counts
  // as 5 units, not about 7.07.
  d.y = 0;
  const float moved = glm::length(d);
  if (moved >= *lo && moved <= *hi) return script::Status::Done;
  return ctx.Fail(fmt::format("'{}' moved {:.3f} units", ctx.Arg(0), moved));
}

SOLVANE_SCRIPT_COMMAND(expect_active, "expect-active PATH", "the node at PATH is active in the hierarchy") {
  return ExpectActive(ctx, true, false);
}

SOLVANE_SCRIPT_COMMAND(expect_inactive, "expect-inactive PATH", "the node at PATH exists and is not active") {
  return ExpectActive(ctx, false, false);
}

SOLVANE_SCRIPT_COMMAND(expect_count, "expect-count NAME N",
                       "exactly N active nodes of the loaded scenes are named NAME (copies of a template "
                       "keep its name)") {
  const auto want = ctx.IntArg(1);
  if (!want) return ctx.Fail(fmt::format("expected a count, found '{}'", ctx.Arg(1)));
  int found = 0;
  ctx.engine.ForEachNode(false, [&](SceneNode& n) {
    // Adds 1 or 0 per node; returning true each time keeps the walk going past the first match, as
    // the count needs all of them.
    found += n.name() == ctx.Arg(0);
    return true;
  });
  if (found == *want) return script::Status::Done;
  return ctx.Fail(fmt::format("{} active nodes named '{}'", found, ctx.Arg(0)));
}

SOLVANE_SCRIPT_COMMAND(expect_self_active, "expect-self-active PATH",
                       "the node at PATH has its own active flag set (whatever its parents)") {
  return ExpectActive(ctx, true, true);
}

SOLVANE_SCRIPT_COMMAND(expect_self_inactive, "expect-self-inactive PATH",
                       "the node at PATH has its own active flag cleared") {
  return ExpectActive(ctx, false, true);
}

SOLVANE_SCRIPT_COMMAND(build_without, "build-without NAME",
                       "takes NAME out of the build list, as an install that lacks the scene") {
  const BuildList& build = SceneManager::Get().buildList();
  // Checked first because erasing an absent name changes nothing, and a misspelt scene would pass
  // as removed.
  if (build.IndexOf(ctx.Rest(0)) < 0) return ctx.Fail(fmt::format("scene '{}' is not in the build list", ctx.Rest(0)));
  // A copy, since the manager hands out its list read-only; the shortened list then replaces the
  // whole of it. The erase removes every entry equal to the name.
  std::vector<std::string> names = build.names();
  std::erase(names, ctx.Rest(0));
  SceneManager::Get().SetBuildList(BuildList(std::move(names)));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(load_scene, "load-scene NAME",
                       "loads NAME in place of all open scenes and waits for the end of that frame") {
  // The load happens at the end of the frame it is asked in; the command is
  // done in the next one, when the scene is open.
  if (ctx.calls == 1) {
    // Asked on the first call only: Pending brings the command back in the next frame, and asking
    // again then would request another load.
    if (!SceneManager::Get().LoadScene(ctx.Rest(0)))
      return ctx.Fail(fmt::format("scene '{}' is not in the build list", ctx.Rest(0)));
    return script::Status::Pending;
  }
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(load_scene_additive, "load-scene-additive NAME",
                       "starts loading NAME next to the open scenes; wait-until expect-scenes waits for it") {
  // Catches what is known at once, such as a name the build list lacks. The file is read on a
  // worker thread, so a read that fails later does not show in this command's result.
  auto op = SceneManager::Get().LoadSceneAsync(ctx.Rest(0), LoadSceneMode::Additive);
  if (op->failed()) return ctx.Fail(fmt::format("scene '{}' cannot be loaded", ctx.Rest(0)));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(unload_scene, "unload-scene NAME",
                       "unloads the open scene NAME and waits for the end of that frame") {
  // The unload takes effect at the end of the frame, so, as in load-scene, the request is made
  // once and the second call reports done.
  if (ctx.calls == 1) {
    auto op = SceneManager::Get().UnloadSceneAsync(ctx.Rest(0));
    if (op->failed()) return ctx.Fail(OpenScenes(ctx.engine));
    return script::Status::Pending;
  }
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    call, "call PATH COMPONENT METHOD [ARGS...]",
    "calls an operation of a component by name; each ARG is read as the kind the operation "
    "takes there") {
  Component* c = FindComponent(ctx);
  if (!c) return script::Status::Failed;
  const MethodInfo* m = c->GetType().FindMethod(ctx.Arg(2));
  if (!m) return ctx.Fail(fmt::format("{} has no operation '{}'", c->GetType().name, ctx.Arg(2)));
  // PATH, COMPONENT and METHOD take the first three words: "call Root/Door Door Open 2 true" has
  // five words after the command, which leaves 2 arguments.
  const size_t given = ctx.ArgCount() - 3;
  if (given != m->args.size())
    return ctx.Fail(fmt::format("{}.{} takes {} argument{}, not {}", c->GetType().name, m->name,
                                m->args.size(), m->args.size() == 1 ? "" : "s", given));
  // All words are converted before the call, so one that does not fit means the operation is not
  // run at all. Word 3 + i goes with kind i, while the message counts arguments from 1.
  std::vector<Arg> args;
  for (size_t i = 0; i < given; ++i) {
    auto parsed = ParseArg(ctx.Arg(3 + i), m->args[i]);
    if (!parsed)
      return ctx.Fail(fmt::format("{}.{} takes {} as argument {}, not '{}'", c->GetType().name, m->name,
                                  ArgKindName(m->args[i]), i + 1, ctx.Arg(3 + i)));
    args.push_back(std::move(*parsed));
  }
  if (!ctx.engine.CallMethod(*c, m->name, args)) return ctx.Fail("the call was refused (see the log)");
  return script::Status::Done;
}

// Fields through the component's field table, as a scene file sets them: for
// set-ups that have no control to click yet, and for checks of values no label shows.

SOLVANE_SCRIPT_COMMAND(set_field, "set-field PATH COMPONENT FIELD VALUE",
                       "sets a field as the scene file would (VALUE read as JSON, else as text)") {
  auto target = FindField(ctx);
  if (!target) return script::Status::Failed;
  SimpleFieldContext fields;
  const bool ok = target->field->read(static_cast<void*>(target->component), ValueOf(ctx.Arg(3)), fields);
  // Both outcomes are checked, because errors collected in `fields` count as failure even when
  // read returns true; only the first of them is quoted.
  if (!ok || !fields.errors.empty())
    return ctx.Fail(fmt::format("{}.{} does not take '{}'{}", ctx.Arg(1), ctx.Arg(2), ctx.Arg(3),
                                fields.errors.empty() ? "" : ": " + fields.errors.front()));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    expect_field, "expect-field PATH COMPONENT FIELD VALUE",
    "a field of the component's table holds VALUE (in its scene-file form; numbers at float "
    "precision)") {
  auto target = FindField(ctx);
  if (!target) return script::Status::Failed;
  // The field is turned into its scene-file form first, so the typed value can be compared with it
  // whatever the field's C++ type.
  const Json held = target->field->write(static_cast<const void*>(target->component));
  if (SameValue(held, ValueOf(ctx.Arg(3)))) return script::Status::Done;
  return ctx.Fail(fmt::format("{}.{} holds {}", ctx.Arg(1), ctx.Arg(2), held.dump()));
}

}  // namespace solvane
