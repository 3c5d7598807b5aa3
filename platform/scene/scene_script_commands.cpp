// Play-script commands about scenes, nodes and operations called by name.

#include <fmt/format.h>

#include <charconv>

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
    case ArgKind::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (word.empty() || ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
      return Arg{v};
    }
    case ArgKind::Float: {
      float v = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (word.empty() || ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
      return Arg{v};
    }
  }
  return std::nullopt;
}

script::Status ExpectActive(script::Context& ctx, bool wantActive) {
  const std::string path = ctx.Rest(0);
  SceneNode* n = FindNodeByPath(ctx.engine, path);
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", path));
  if (n->activeInHierarchy() == wantActive) return script::Status::Done;
  if (wantActive)
    return ctx.Fail(n->activeSelf() ? fmt::format("'{}' is inactive: a parent is hidden", path)
                                    : fmt::format("'{}' is inactive", path));
  return ctx.Fail(fmt::format("'{}' is active", path));
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_scenes, "expect-scenes NAME...",
                       "exactly these scenes are open, in this order") {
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

SOLVANE_SCRIPT_COMMAND(expect_active, "expect-active PATH", "the node at PATH is active in the hierarchy") {
  return ExpectActive(ctx, true);
}

SOLVANE_SCRIPT_COMMAND(expect_inactive, "expect-inactive PATH", "the node at PATH exists and is not active") {
  return ExpectActive(ctx, false);
}

SOLVANE_SCRIPT_COMMAND(load_scene, "load-scene NAME",
                       "loads NAME in place of all open scenes and waits for the end of that frame") {
  // The load happens at the end of the frame it is asked in; the command is
  // done in the next one, when the scene is open.
  if (ctx.calls == 1) {
    if (!SceneManager::Get().LoadScene(ctx.Rest(0)))
      return ctx.Fail(fmt::format("scene '{}' is not in the build list", ctx.Rest(0)));
    return script::Status::Pending;
  }
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(load_scene_additive, "load-scene-additive NAME",
                       "starts loading NAME next to the open scenes; wait-until expect-scenes waits for it") {
  auto op = SceneManager::Get().LoadSceneAsync(ctx.Rest(0), LoadSceneMode::Additive);
  if (op->failed()) return ctx.Fail(fmt::format("scene '{}' cannot be loaded", ctx.Rest(0)));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(unload_scene, "unload-scene NAME",
                       "unloads the open scene NAME and waits for the end of that frame") {
  if (ctx.calls == 1) {
    auto op = SceneManager::Get().UnloadSceneAsync(ctx.Rest(0));
    if (op->failed()) return ctx.Fail(OpenScenes(ctx.engine));
    return script::Status::Pending;
  }
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(call, "call PATH COMPONENT METHOD [ARG]",
                       "calls an operation of a component by name") {
  if (ctx.ArgCount() < 3 || ctx.ArgCount() > 4) return ctx.Fail("usage: call PATH COMPONENT METHOD [ARG]");
  SceneNode* n = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0)));
  const TypeInfo* type = TypeRegistry::Find(ctx.Arg(1));
  if (!type) return ctx.Fail(fmt::format("no component type '{}'", ctx.Arg(1)));
  Component* c = n->GetComponent(*type);
  if (!c) return ctx.Fail(fmt::format("'{}' has no {}", ctx.Arg(0), ctx.Arg(1)));
  const MethodInfo* m = c->GetType().FindMethod(ctx.Arg(2));
  if (!m) return ctx.Fail(fmt::format("{} has no operation '{}'", c->GetType().name, ctx.Arg(2)));
  Arg arg;
  if (ctx.ArgCount() == 4) {
    auto parsed = ParseArg(ctx.Arg(3), m->arg);
    if (!parsed)
      return ctx.Fail(fmt::format("{}.{} takes {}, not '{}'", c->GetType().name, m->name, ArgKindName(m->arg),
                                  ctx.Arg(3)));
    arg = *parsed;
  } else if (m->arg != ArgKind::None) {
    return ctx.Fail(fmt::format("{}.{} needs {} argument", c->GetType().name, m->name, ArgKindName(m->arg)));
  }
  ctx.engine.CallMethod(*c, m->name, arg);
  return script::Status::Done;
}

}  // namespace solvane
