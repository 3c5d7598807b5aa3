// Play-script commands that set and check a component's field through its
// field table, as a scene file would: for test set-ups that have no control
// to click yet, and for checks of values no label shows.

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/scene/node_lookup.h"
#include "platform/scene/scene.h"
#include "platform/script/commands.h"

namespace solvane {

namespace {

// The word as a scene-file value: JSON when it reads as JSON, else text.
Json ValueOf(const std::string& word) {
  Json j = Json::parse(word, nullptr, false);
  return j.is_discarded() ? Json(word) : j;
}

struct Target {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
};

std::optional<Target> FindField(script::Context& ctx) {
  SceneNode* n = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!n) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0))), std::nullopt;
  const TypeInfo* type = TypeRegistry::Find(ctx.Arg(1));
  if (!type) return ctx.Fail(fmt::format("no component type '{}'", ctx.Arg(1))), std::nullopt;
  Component* c = n->GetComponent(*type);
  if (!c) return ctx.Fail(fmt::format("'{}' has no {}", ctx.Arg(0), ctx.Arg(1))), std::nullopt;
  const FieldInfo* f = c->GetType().FindField(ctx.Arg(2));
  if (!f) return ctx.Fail(fmt::format("{} has no field '{}'", ctx.Arg(1), ctx.Arg(2))), std::nullopt;
  return Target{c, f};
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(set_field, "set-field PATH COMPONENT FIELD VALUE",
                       "sets a field as the scene file would (VALUE read as JSON, else as text)") {
  if (ctx.ArgCount() != 4) return ctx.Fail("usage: set-field PATH COMPONENT FIELD VALUE");
  auto target = FindField(ctx);
  if (!target) return script::Status::Failed;
  SimpleFieldContext fields;
  const bool ok = target->field->read(static_cast<void*>(target->component), ValueOf(ctx.Arg(3)), fields);
  if (!ok || !fields.errors.empty())
    return ctx.Fail(fmt::format("{}.{} does not take '{}'{}", ctx.Arg(1), ctx.Arg(2), ctx.Arg(3),
                                fields.errors.empty() ? "" : ": " + fields.errors.front()));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_field, "expect-field PATH COMPONENT FIELD VALUE",
                       "a field holds VALUE (compared in its scene-file form)") {
  if (ctx.ArgCount() != 4) return ctx.Fail("usage: expect-field PATH COMPONENT FIELD VALUE");
  auto target = FindField(ctx);
  if (!target) return script::Status::Failed;
  const Json held = target->field->write(static_cast<const void*>(target->component));
  if (held == ValueOf(ctx.Arg(3))) return script::Status::Done;
  return ctx.Fail(fmt::format("{}.{} holds {}", ctx.Arg(1), ctx.Arg(2), held.dump()));
}

}  // namespace solvane
