#pragma once
// "The current X": the most recently created instance of a service that still
// lives. Instances enter when they are ready and leave when they end, in any
// order: leaving takes an instance out wherever it stands, so the current one
// is always a live instance (or nothing), never a freed one that was current
// before it.
//
// Reading the current instance takes no lock (it is read every frame);
// entering and leaving are locked, so services may start and end on any
// thread.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace solvane {

template <class T>
class CurrentInstance {
 public:
  CurrentInstance() = default;
  explicit CurrentInstance(T* instance) { Enter(instance); }
  ~CurrentInstance() { Leave(); }
  CurrentInstance(const CurrentInstance&) = delete;
  CurrentInstance& operator=(const CurrentInstance&) = delete;

  // `instance` becomes the current one (once; a second Enter is ignored).
  void Enter(T* instance) {
    if (instance_ || !instance) return;
    Registry& r = Instances();
    std::lock_guard lock(r.mutex);
    instance_ = instance;
    r.stack.push_back(instance);
    r.top.store(instance, std::memory_order_release);
  }

  // Takes the instance out; the newest of the others becomes current. Idempotent.
  void Leave() {
    if (!instance_) return;
    Registry& r = Instances();
    std::lock_guard lock(r.mutex);
    if (auto it = std::find(r.stack.rbegin(), r.stack.rend(), instance_); it != r.stack.rend())
      r.stack.erase(std::next(it).base());
    r.top.store(r.stack.empty() ? nullptr : r.stack.back(), std::memory_order_release);
    instance_ = nullptr;
  }

  static T* Get() { return Instances().top.load(std::memory_order_acquire); }

 private:
  struct Registry {
    std::mutex mutex;
    std::vector<T*> stack;  // oldest first
    std::atomic<T*> top{nullptr};
  };
  static Registry& Instances() {
    static Registry registry;
    return registry;
  }

  T* instance_ = nullptr;
};

}  // namespace solvane
