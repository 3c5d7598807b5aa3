/*
 * Turns the event wiring stored as JSON into calls that can be run later, and back again. Reading
 * checks each call against the methods of its target and keeps the good ones even when others
 * fail. Running looks the method up by name once more and chooses between the stored argument and
 * the event's own value. Remapping points calls at other targets by id.
 */
#include "platform/ui/ui_event.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane::ui {

void RunPersistentCall(const PersistentCall& call, const Arg* dynamicValue) {
  Component* target = call.target.Get();
  if (!target || call.method.empty()) return;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  const MethodInfo* m = target->GetType().FindMethod(call.method);
  // A stored argument wins: the event's value is passed only where the wiring left the argument
  // out and the method takes one. For a method with ArgKind::None the empty call.arg goes along
  // instead.
  const bool passValue =
      dynamicValue && std::holds_alternative<std::monostate>(call.arg) && m && m->arg != ArgKind::None;
  engine->CallMethod(*target, call.method, passValue ? *dynamicValue : call.arg);
}

bool ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& out, FieldContext& ctx) {
  out.clear();
  if (j.is_null()) return true;
  if (!j.is_array()) {
    ctx.Error("expected a list of calls {\"target\", \"method\", \"arg\"}");
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    if (!c.is_object() || !c.contains("method") || !c["method"].is_string()) {
      ctx.Error(fmt::format("call {}: expected an object with a \"method\" text", i));
      ok = false;
      continue;
    }
    PersistentCall call;
    call.method = c["method"].get<std::string>();
    Object* o = c.contains("target") ? ctx.ResolveReference(c["target"], &Component::StaticType()) : nullptr;
    auto* target = dynamic_cast<Component*>(o);
    if (!target) {
      if (!c.contains("target")) ctx.Error(fmt::format("call {} ({}): no \"target\"", i, call.method));
      ok = false;
      continue;
    }
    const MethodInfo* m = target->GetType().FindMethod(call.method);
    if (!m) {
      ctx.Error(fmt::format("call {}: {} has no operation '{}'", i, target->GetType().name, call.method));
      ok = false;
      continue;
    }
    // Without "arg" the call keeps its empty argument, which later lets the event's value through.
    if (c.contains("arg")) {
      auto arg = ArgFromJson(c["arg"], m->arg);
      if (!arg) {
        ctx.Error(fmt::format("call {}: {}.{} takes {}, not {}", i, target->GetType().name, call.method,
                              ArgKindName(m->arg), c["arg"].dump()));
        ok = false;
        continue;
      }
      call.arg = *arg;
    }
    call.target = target;
    out.push_back(std::move(call));
  }
  return ok;
}

Json WritePersistentCalls(const std::vector<PersistentCall>& calls) {
  Json a = Json::array();
  for (const auto& c : calls) {
    Json o{{"target", c.target ? Json(c.target.id().index) : Json()}, {"method", c.method}};
    std::visit(
        [&](const auto& v) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) o["arg"] = v;
        },
        c.arg);
    a.push_back(std::move(o));
  }
  return a;
}

void RemapPersistentCalls(std::vector<PersistentCall>& calls, const RefRemap& map) {
  for (auto& c : calls) {
    // Each target is looked up once: with 3 to 7 and 7 to 9 in the map, a call on 3 ends at 7.
    // Targets not in the map stay.
    auto it = map.find(c.target.id());
    if (it != map.end()) c.target = Ref<Component>::FromId(it->second);
  }
}

}  // namespace solvane::ui
