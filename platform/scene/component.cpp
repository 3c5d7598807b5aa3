/*
 * Holds the shared parts of components: their memory, their type tables, the enabled flag, and the
 * calls behaviours make to the engine. Small components are taken from a pool by size and handed
 * back to it on deletion. Type tables are built and registered on first use, a base before the
 * type derived from it. Routines and scheduled calls are kept by the engine under the behaviour's
 * id, which is how they are found again to be stopped.
 */
#include "platform/scene/component.h"

#include <cstddef>
#include <mutex>
#include <new>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

namespace solvane {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer must see every component's own block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Free lists by size in steps of 16 bytes, filled from 64 KB blocks. Blocks
// are kept for reuse, never given back: a scene's components come and go in
// the same sizes. Locked, as components may be made off the main thread.
class ComponentPool {
 public:
  static constexpr std::size_t kStep = 16, kLargest = 512, kBlock = 64 * 1024;

  void* Take(std::size_t size) {
    const std::size_t k = ClassOf(size);
    std::lock_guard lock(mutex_);
    // The piece freed last is reused first; a block is cut only when the list for this size is
    // empty.
    if (Free* f = free_[k]) {
      free_[k] = f->next;
      return f;
    }
    Run& run = runs_[k];
    const std::size_t bytes = (k + 1) * kStep;
    // A tail too short for one more piece is left unused. With 48-byte pieces a block gives 1365
    // and leaves 16 bytes.
    if (run.left < bytes) {
      run.at = static_cast<std::byte*>(::operator new(kBlock));
      run.left = kBlock;
    }
    void* p = run.at;
    run.at += bytes;
    run.left -= bytes;
    return p;
  }
  void Give(void* p, std::size_t size) {
    const std::size_t k = ClassOf(size);
    std::lock_guard lock(mutex_);
    // The link is written into the freed memory itself, so the list needs no storage of its own;
    // the smallest piece, 16 bytes, has room for the pointer.
    free_[k] = new (p) Free{free_[k]};
  }
  // Both operator new and operator delete decide by this test, so it must give the same answer for
  // a size throughout the run, or memory would go back to the wrong allocator.
  static bool Fits(std::size_t size) { return kPooled && size > 0 && size <= kLargest; }

 private:
  struct Free {
    Free* next;
  };
  struct Run {
    std::byte* at = nullptr;
    std::size_t left = 0;
  };
  // Rounds up to a step, counting from 0: sizes 1 to 16 give 0, 17 gives 1 and 512 gives 31, the
  // last list. Size 0 would wrap around, which is why Fits excludes it.
  static std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }
  std::mutex mutex_;
  Free* free_[kLargest / kStep] = {};
  Run runs_[kLargest / kStep] = {};
};

// Never destroyed: components freed while statics go away still find it.
ComponentPool& Pool() {
  static ComponentPool* pool = new ComponentPool;
  return *pool;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  return ComponentPool::Fits(size) ? Pool().Take(size) : ::operator new(size);
}

// The destructor is virtual, so the size passed is that of the actual type, matching the one given
// to operator new even when deleting through a base pointer.
void Component::operator delete(void* p, std::size_t size) {
  if (!p) return;
  if (ComponentPool::Fits(size))
    Pool().Give(p, size);
  else
    ::operator delete(p);
}

// Members not named here take their defaults: the copy has no node, is not awake and sits in no
// engine list.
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
          // Goes through the setter rather than writing the flag, so a change on a live component
          // reaches the engine.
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

// Needs a node: these two must not be called before the component is attached.
Transform& Component::transform() const { return node_->transform(); }
const std::string& Component::name() const { return node_->name(); }

void Component::SetEnabled(bool value) {
  SOLVANE_MAIN_THREAD_ONLY("SetEnabled");
  // Setting the same value again sends no second notice to the engine.
  if (enabled_ == value) return;
  enabled_ = value;
  // Outside a scene only the flag changes. It is stored before the engine is told, so the handler
  // sees the new value.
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
  // A refused start returns an empty handle and drops the routine; it is not kept for when the
  // node becomes active.
  if (!node_ || !node_->activeInHierarchy()) {
    Log::Error("StartRoutine: '{}' is not active, the routine does not start", node_ ? node_->path() : "?");
    return {};
  }
  return Engine::Current().routines().Start(id(), std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { Engine::Current().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { Engine::Current().routines().StopAll(id()); }

void Behaviour::Invoke(std::string_view method, float delay) {
  // The interval of 0 marks a single call.
  Engine::Current().ScheduleCall(*this, method, delay, 0);
}

void Behaviour::InvokeRepeating(std::string_view method, float delay, float interval) {
  // Written as a negation so that NaN is refused too. An interval of 0 must not pass, since Invoke
  // uses it for a call that does not repeat.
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
