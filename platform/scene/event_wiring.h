#pragma once
// Control wiring: an event of a component (a button's click, a slider's value
// change) calls named operations of other components. Calls wired in the scene
// run first, in order, then the listeners added at run time, in order.
//
// In a scene file an event is a list of calls:
//   "onClick": [{"target": {"node": "Menu", "component": "StartSceneManager"}, "method": "PlayGame"},
//               {"target": {"node": "Menu", "component": "StartSceneManager"}, "method": "setInt", "arg": 1}]

#include <functional>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace solvane {

// One call wired in a scene. With no argument, an event that carries a value
// passes its value (a dynamic call); an event without a value calls the operation bare.
struct PersistentCall {
  Ref<Component> target;
  std::string method;
  Arg arg;

  bool hasArg() const { return !std::holds_alternative<std::monostate>(arg); }
};

namespace detail {
// Runs the wired calls; `value` is what a dynamic call receives.
void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const Arg& value);
// `dynamicKind` is the kind of value the event carries (None for a plain event).
bool ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& out, ArgKind dynamicKind,
                         FieldContext& ctx);
Json WritePersistentCalls(const std::vector<PersistentCall>& calls);
void RemapPersistentCalls(std::vector<PersistentCall>& calls, const RefRemap& map);
}  // namespace detail

template <class... A>
class BasicEvent {
 public:
  using Listener = std::function<void(A...)>;

  BasicEvent() = default;
  // A copy (an instantiated template) keeps the wiring but not the run-time listeners.
  BasicEvent(const BasicEvent& other) : persistent_(other.persistent_) {}
  BasicEvent& operator=(const BasicEvent& other) {
    persistent_ = other.persistent_;
    listeners_.clear();
    return *this;
  }

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return int(listeners_.size()); }

  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  std::vector<PersistentCall>& persistentCalls() { return persistent_; }
  int GetPersistentEventCount() const { return int(persistent_.size()); }

  void Invoke(A... value) {
    if constexpr (sizeof...(A) == 0)
      detail::InvokePersistentCalls(persistent_, Arg{});
    else
      detail::InvokePersistentCalls(persistent_, Arg{value...});
    // A listener may add listeners; only those present when the event fired run.
    auto listeners = listeners_;
    for (auto& l : listeners)
      if (l) l(value...);
  }

 private:
  std::vector<PersistentCall> persistent_;
  std::vector<Listener> listeners_;
};

using Event = BasicEvent<>;
template <class T>
using EventOf = BasicEvent<T>;

namespace detail {
template <class T>
constexpr ArgKind EventArgKind() {
  if constexpr (std::is_same_v<T, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<T, bool>)
    return ArgKind::Bool;
  else {
    static_assert(std::is_same_v<T, std::string>, "an event carries an int, a float, a bool or a text");
    return ArgKind::Text;
  }
}
}  // namespace detail

template <class... A>
struct FieldCodec<BasicEvent<A...>> {
  static bool Read(const Json& j, BasicEvent<A...>& out, FieldContext& ctx) {
    ArgKind kind = ArgKind::None;
    if constexpr (sizeof...(A) == 1) kind = detail::EventArgKind<std::decay_t<A>...>();
    return detail::ReadPersistentCalls(j, out.persistentCalls(), kind, ctx);
  }
  static Json Write(const BasicEvent<A...>& e) { return detail::WritePersistentCalls(e.persistentCalls()); }
  static void Remap(BasicEvent<A...>& e, const RefRemap& map) {
    detail::RemapPersistentCalls(e.persistentCalls(), map);
  }
};

}  // namespace solvane
