/*
 * Loads, saves, remaps and runs the calls that a scene wires to an event. ReadPersistentCalls
 * checks each JSON entry against the reflected methods of its target, so wiring mistakes are
 * reported while reading and not when the event fires. InvokePersistentCalls later looks up target
 * and method again for each call and hands them to the current engine. RemapPersistentCalls points
 * the calls of a copied tree at the copied components.
 */
#include "platform/scene/event_wiring.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_file.h"

namespace solvane::detail {

void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const Arg& value) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  // The list may change under us (a call that rewires the event): walk a copy.
  const std::vector<PersistentCall> snapshot = calls;
  for (const PersistentCall& call : snapshot) {
    // Looked up right before each call, so a target freed by an earlier call in the list is
    // skipped.
    Component* target = call.target.Get();
    if (!target) continue;
    const MethodInfo* m = target->GetType().FindMethod(call.method);
    // A wired argument wins over the event's value. Without one, a slider's 0.5 goes to a method
    // that takes a float, while a method that takes nothing gets the empty argument.
    Arg arg = call.hasArg() || !m || m->arg == ArgKind::None ? call.arg : value;
    engine->CallMethod(*target, call.method, arg);
  }
}

namespace {

// Whether an event value of kind `from` can be passed to an operation taking `to`.
bool Accepts(ArgKind to, ArgKind from) {
  // Int to float is the only conversion; a float event cannot feed an int operation.
  return to == from || (to == ArgKind::Float && from == ArgKind::Int);
}

// On failure `out` may be half filled; the caller drops it.
bool ReadCall(const Json& j, PersistentCall& out, ArgKind dynamicKind, FieldContext& ctx) {
  if (!j.is_object()) {
    ctx.Error(fmt::format("expected a call {{\"target\": ..., \"method\": ...}}, found {}", j.type_name()));
    return false;
  }
  // Unknown keys are errors, so a misspelled "arg" is reported instead of silently making the call
  // dynamic.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() != "target" && it.key() != "method" && it.key() != "arg") {
      ctx.Error(fmt::format("a call has no entry '{}' (target, method, arg)", it.key()));
      return false;
    }
  }
  auto method = j.find("method");
  if (method == j.end() || !method->is_string() || method->get<std::string>().empty()) {
    ctx.Error("a call needs a text 'method'");
    return false;
  }
  out.method = method->get<std::string>();
  auto target = j.find("target");
  if (target == j.end() || target->is_null()) {
    ctx.Error(fmt::format("the call of '{}' needs a 'target' component", out.method));
    return false;
  }
  Object* o = ctx.ResolveReference(*target, &Component::StaticType());
  auto* component = dynamic_cast<Component*>(o);
  if (!component) return false;  // the resolver has reported it
  const MethodInfo* m = component->GetType().FindMethod(out.method);
  if (!m) {
    ctx.Error(fmt::format("{} has no operation '{}'", component->GetType().name, out.method));
    return false;
  }
  if (m->args.size() > 1) {
    ctx.Error(fmt::format("{}.{} takes {} arguments; an event passes at most one", component->GetType().name,
                          out.method, m->args.size()));
    return false;
  }
  if (auto a = j.find("arg"); a != j.end()) {
    if (m->arg == ArgKind::None) {
      ctx.Error(fmt::format("{}.{} takes no argument", component->GetType().name, out.method));
      return false;
    }
    // Converted to the kind the method declares, whatever the event carries.
    auto arg = ArgFromJson(*a, m->arg);
    if (!arg) {
      ctx.Error(fmt::format("{}.{} takes {}, not {}", component->GetType().name, out.method,
                            ArgKindName(m->arg), BriefJson(*a)));
      return false;
    }
    out.arg = *arg;
  } else if (m->arg != ArgKind::None && !Accepts(m->arg, dynamicKind)) {
    // No wired argument and no usable event value. A plain click wired to an int operation ends
    // here, while an int event wired to a float operation does not.
    ctx.Error(
        fmt::format("{}.{} needs {} 'arg'", component->GetType().name, out.method, ArgKindName(m->arg)));
    return false;
  }
  out.target = Ref<Component>(component);
  return true;
}

}  // namespace

bool ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& out, ArgKind dynamicKind,
                         FieldContext& ctx) {
  // Earlier calls are dropped even if reading then fails.
  out.clear();
  if (!j.is_array()) {
    ctx.Error(fmt::format("expected a list of calls, found {}", j.type_name()));
    return false;
  }
  bool ok = true;
  // A bad entry does not stop the loop: the good ones are kept in order, every bad one is
  // reported, and the result is false.
  for (auto& item : j) {
    PersistentCall call;
    if (ReadCall(item, call, dynamicKind, ctx))
      out.push_back(std::move(call));
    else
      ok = false;
  }
  return ok;
}

Json WritePersistentCalls(const std::vector<PersistentCall>& calls) {
  Json a = Json::array();
  for (auto& c : calls) {
    Json o{{"method", c.method}, {"target", c.target ? Json(c.target.id().index) : Json()}};
    if (c.hasArg()) {
      std::visit(
          [&](const auto& v) {
            // The visitor is compiled for every alternative, so the empty one has to be excluded
            // at compile time.
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) o["arg"] = v;
          },
          c.arg);
    }
    a.push_back(std::move(o));
  }
  return a;
}

void RemapPersistentCalls(std::vector<PersistentCall>& calls, const RefRemap& map) {
  for (auto& c : calls) {
    // Only targets inside the copied tree are in the map. A copied button whose menu was copied
    // with it calls the new menu; if the menu was outside, it still calls the original.
    auto it = map.find(c.target.id());
    if (it != map.end()) c.target = Ref<Component>::FromId(it->second);
  }
}

}  // namespace solvane::detail
