#include "platform/scene/component.h"

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

namespace solvane {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

const TypeInfo& Component::StaticType() {
  static const TypeInfo& info = [] () -> const TypeInfo& {
    static TypeInfo t;
    t.name = "Component";
    t.fields.push_back(FieldInfo{
        "enabled",
        [](void* o, const Json& j, FieldContext& ctx) {
          auto* c = static_cast<Component*>(o);
          bool v = c->enabled_;
          if (!FieldCodec<bool>::Read(j, v, ctx)) return false;
          c->SetEnabled(v);
          return true;
        },
        [](const void* o) { return Json(static_cast<const Component*>(o)->enabled_); },
        [](void*, const RefRemap&) {}});
    TypeRegistry::Add(t);
    return t;
  }();
  return info;
}

Transform& Component::transform() const { return node_->transform(); }
const std::string& Component::name() const { return node_->name(); }

void Component::SetEnabled(bool value) {
  SOLVANE_MAIN_THREAD_ONLY("SetEnabled");
  if (enabled_ == value) return;
  enabled_ = value;
  if (node_ && node_->scene())
    if (Engine* e = Engine::CurrentOrNull()) e->OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

const TypeInfo& Behaviour::StaticType() {
  static const TypeInfo& info = [] () -> const TypeInfo& {
    static TypeInfo t;
    t.name = "Behaviour";
    t.base = &Component::StaticType();
    TypeRegistry::Add(t);
    return t;
  }();
  return info;
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  SOLVANE_MAIN_THREAD_ONLY("StartRoutine");
  if (!node_ || !node_->activeInHierarchy()) {
    Log::Error("StartRoutine: '{}' is not active, the routine does not start", node_ ? node_->path() : "?");
    return {};
  }
  return Engine::Current().routines().Start(id(), std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { Engine::Current().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { Engine::Current().routines().StopAll(id()); }

void Behaviour::Invoke(std::string_view method, float delay) {
  Engine::Current().ScheduleCall(*this, method, delay, 0);
}

void Behaviour::InvokeRepeating(std::string_view method, float delay, float interval) {
  if (!(interval > 0)) {
    Log::Error("InvokeRepeating: '{}' needs an interval above 0 (got {})", method, interval);
    return;
  }
  Engine::Current().ScheduleCall(*this, method, delay, interval);
}

void Behaviour::CancelInvoke() { Engine::Current().CancelCalls(id()); }
void Behaviour::CancelInvoke(std::string_view method) { Engine::Current().CancelCalls(id(), method); }
bool Behaviour::IsInvoking(std::string_view method) const { return Engine::Current().IsCallScheduled(id(), method); }
bool Behaviour::IsInvoking() const { return Engine::Current().IsCallScheduled(id()); }

}  // namespace solvane
