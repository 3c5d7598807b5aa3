#pragma once
// Components and behaviours: the pieces attached to scene nodes, with the
// lifecycle hooks the engine calls (see engine.h for the frame order).

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/scene/routine.h"

namespace solvane {

class SceneNode;
class Transform;
class Collider;
class Engine;

class Component : public Object {
 public:
  Component() = default;
  // Copies carry the field values but none of the run-time state.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const { return StaticType(); }
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }

  // Components of one size come from blocks of their own, side by side, so the
  // engine's each-frame loop over thousands of them reads memory in order
  // instead of hopping between the nodes they were made with.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* p, std::size_t size);
  // Unsized: clang declares the sized global forms only with -fsized-deallocation.
  static void operator delete(void* p, std::size_t, std::align_val_t align) { ::operator delete(p, align); }

  SceneNode& node() const { return *node_; }
  Transform& transform() const;
  const std::string& name() const;

  // The engine's enabled flag; a disabled component gets no hooks except on
  // creation and on destruction.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and on a node that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  // A field of the type's table was set by name (scene data, overrides, play
  // scripts). Scene files set their values before the component wakes; a
  // value set later must take effect as that one would, so a component whose
  // fields a service keeps a copy of (a collider's shape) passes it on here.
  virtual void OnFieldSet() {}

 protected:
  SceneNode* node_ = nullptr;

 private:
  friend class Engine;
  friend class SceneNode;
  friend class SceneIndex;
  bool enabled_ = true;
  // Engine bookkeeping.
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;       // OnEnable has run and OnDisable has not
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  int slots_[3] = {-1, -1, -1};  // positions in the update / fixed / late lists
  int indexSlot_ = -1;           // place in the engine's index of its type (on an active node)
};

// A user behaviour: a component that can run stepped routines and scheduled calls.
class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other) = default;

  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  // Runs the routine at once up to its first wait. Its owner's destruction or
  // deactivation ends it.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Calls the operation registered under `method` after `delay` seconds of game time.
  void Invoke(std::string_view method, float delay);
  // First call after `delay`, then every `interval` seconds.
  void InvokeRepeating(std::string_view method, float delay, float interval);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;
};

// Builds a component type's table (see SOLVANE_REGISTER).
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class V>
  TypeBuilder& Field(std::string name, V T::*member) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const Json& j, FieldContext& ctx) {
          const bool ok = FieldCodec<V>::Read(j, Self(o)->*member, ctx);
          static_cast<Component*>(o)->OnFieldSet();
          return ok;
        },
        [member](const void* o) {
          return FieldCodec<V>::Write(static_cast<const T*>(static_cast<const Component*>(o))->*member);
        },
        [member](void* o, const RefRemap& map) { FieldCodec<V>::Remap(Self(o)->*member, map); }});
    return *this;
  }

  template <class R, class... A>
  TypeBuilder& Method(std::string name, R (T::*fn)(A...)) {
    static_assert(sizeof...(A) <= kMaxMethodArgs, "operations called by name take at most four arguments");
    MethodInfo m;
    m.name = std::move(name);
    m.args = {KindOf<std::decay_t<A>>()...};
    if constexpr (sizeof...(A) == 0) {
      m.arg = ArgKind::None;
      m.invoke = [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); };
    } else if constexpr (sizeof...(A) == 1) {
      using P = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
      m.arg = KindOf<P>();
      m.invoke = [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<P>(a)); };
    }
    // The arguments arrive converted to their kinds (Engine::CallMethod).
    m.invokeWith = [fn](Component& c, const std::vector<Arg>& a) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        (static_cast<T&>(c).*fn)(std::get<std::decay_t<A>>(a[I])...);
      }
      (std::index_sequence_for<A...>{});
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  static T* Self(void* o) { return static_cast<T*>(static_cast<Component*>(o)); }
  template <class P>
  static constexpr ArgKind KindOf() {
    if constexpr (std::is_same_v<P, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<P, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<P, bool>) return ArgKind::Bool;
    else {
      static_assert(std::is_same_v<P, std::string>, "argument must be int, float, bool or text");
      return ArgKind::Text;
    }
  }
  TypeInfo& info_;
};

template <class T>
const TypeInfo& BuildType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static TypeInfo info;
  info.name = name;
  info.base = &T::Base::StaticType();
  using Hook = void (Component::*)();
  if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) info.hooks |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) info.hooks |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) info.hooks |= kHookLateUpdate;
  info.hooks |= info.base->hooks;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  TypeBuilder<T> builder(info);
  describe(builder);
  TypeRegistry::Add(info);
  return info;
}

// Inside the class body: SOLVANE_COMPONENT(MyBehaviour, Behaviour)
#define SOLVANE_COMPONENT(T, BaseT)                                                              \
 public:                                                                                         \
  using Base = BaseT;                                                                            \
  static const ::solvane::TypeInfo& StaticType();                                                \
  const ::solvane::TypeInfo& GetType() const override { return StaticType(); }                   \
  std::unique_ptr<::solvane::Component> Clone() const override { return std::make_unique<T>(*this); }

// For abstract bases that cannot be created from a scene file.
#define SOLVANE_ABSTRACT_COMPONENT(T, BaseT)      \
 public:                                          \
  using Base = BaseT;                             \
  static const ::solvane::TypeInfo& StaticType(); \
  const ::solvane::TypeInfo& GetType() const override { return StaticType(); }

// In the type's .cpp, inside its namespace:
//   SOLVANE_REGISTER(MyBehaviour) { t.Field("speed", &MyBehaviour::speed); t.Method("Go", &MyBehaviour::Go); }
#define SOLVANE_REGISTER(T)                                                                  \
  static void SolvaneDescribe_##T(::solvane::TypeBuilder<T>&);                              \
  const ::solvane::TypeInfo& T::StaticType() {                                               \
    static const ::solvane::TypeInfo& info = ::solvane::BuildType<T>(#T, &SolvaneDescribe_##T); \
    return info;                                                                             \
  }                                                                                          \
  [[maybe_unused]] static const bool solvane_registered_##T = (T::StaticType(), true);       \
  static void SolvaneDescribe_##T([[maybe_unused]] ::solvane::TypeBuilder<T>& t)

// References to nodes and components in scene data.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(const Json& j, Ref<T>& out, FieldContext& ctx) {
    out.Reset();
    if (j.is_null()) return true;
    const TypeInfo* want = nullptr;
    if constexpr (!std::is_same_v<T, SceneNode>) want = &T::StaticType();
    Object* o = ctx.ResolveReference(j, want);
    if (!o) return false;
    out = Ref<T>::FromId(o->id());
    return true;
  }
  static Json Write(const Ref<T>& r) { return r ? Json(r.id().index) : Json(); }
  static void Remap(Ref<T>& r, const RefRemap& map) {
    auto it = map.find(r.id());
    if (it != map.end()) r = Ref<T>::FromId(it->second);
  }
};

}  // namespace solvane
