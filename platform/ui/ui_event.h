#pragma once
// Widget events: calls wired in the scene to named operations (persistent
// calls), then listeners added at run time. Invoke runs them in that order.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection.h"

namespace solvane {
class Component;
}

namespace solvane::ui {

// One scene-wired call: `method` of `target`, by its registered name. An
// empty `arg` on an event that carries a value passes that value instead.
struct PersistentCall {
  Ref<Component> target;
  std::string method;
  Arg arg;
};

// Runs one persistent call through the engine; a destroyed target is skipped.
void RunPersistentCall(const PersistentCall& call, const Arg* dynamicValue);

class Event {
 public:
  Event() = default;
  // A copy (a cloned widget) keeps the scene wiring, not the run-time listeners.
  Event(const Event& other) : persistentCalls(other.persistentCalls) {}
  Event& operator=(const Event& other) {
    persistentCalls = other.persistentCalls;
    listeners_.clear();
    return *this;
  }

  std::vector<PersistentCall> persistentCalls;

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke() const {
    for (const auto& call : persistentCalls) RunPersistentCall(call, nullptr);
    // A copy: a listener may add or remove listeners while the event runs.
    auto listeners = listeners_;
    for (auto& l : listeners) l();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

template <class T>
class EventOf {
 public:
  EventOf() = default;
  EventOf(const EventOf& other) : persistentCalls(other.persistentCalls) {}
  EventOf& operator=(const EventOf& other) {
    persistentCalls = other.persistentCalls;
    listeners_.clear();
    return *this;
  }

  std::vector<PersistentCall> persistentCalls;

  void AddListener(std::function<void(T)> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(T value) const {
    const Arg dynamicValue{value};
    for (const auto& call : persistentCalls) RunPersistentCall(call, &dynamicValue);
    auto listeners = listeners_;
    for (auto& l : listeners) l(value);
  }

 private:
  std::vector<std::function<void(T)>> listeners_;
};

// Scene data: [{"target": <component reference>, "method": "Name", "arg": value}, ...]
bool ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& out, FieldContext& ctx);
Json WritePersistentCalls(const std::vector<PersistentCall>& calls);
void RemapPersistentCalls(std::vector<PersistentCall>& calls, const RefRemap& map);

}  // namespace solvane::ui

namespace solvane {

template <>
struct FieldCodec<ui::Event> {
  static bool Read(const Json& j, ui::Event& out, FieldContext& ctx) {
    return ui::ReadPersistentCalls(j, out.persistentCalls, ctx);
  }
  static Json Write(const ui::Event& v) { return ui::WritePersistentCalls(v.persistentCalls); }
  static void Remap(ui::Event& v, const RefRemap& map) { ui::RemapPersistentCalls(v.persistentCalls, map); }
};

template <class T>
struct FieldCodec<ui::EventOf<T>> {
  static bool Read(const Json& j, ui::EventOf<T>& out, FieldContext& ctx) {
    return ui::ReadPersistentCalls(j, out.persistentCalls, ctx);
  }
  static Json Write(const ui::EventOf<T>& v) { return ui::WritePersistentCalls(v.persistentCalls); }
  static void Remap(ui::EventOf<T>& v, const RefRemap& map) {
    ui::RemapPersistentCalls(v.persistentCalls, map);
  }
};

}  // namespace solvane
