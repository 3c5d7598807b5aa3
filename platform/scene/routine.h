#pragma once
// Stepped routines: C++20 coroutines owned by a behaviour.
//
//   Routine Blink() {
//     while (true) { light->SetEnabled(!light->enabled()); co_await Seconds(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine waits for the next frame, for seconds of game time, for a
// condition, for a load operation or for another routine; it is resumed in the
// routine phase of the frame, never in the frame it suspended in.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/compat.h"  // <coroutine>
#include "platform/core/object.h"

namespace solvane {

class AsyncOperation;

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

struct RoutineWait {
  enum class Kind { None, NextFrame, Time, Condition, Routine };
  Kind kind = Kind::None;
  double until = 0;
  std::function<bool()> condition;
  RoutineHandle routine;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
double NowForRoutines();
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}, {}}}; }
// Waits `seconds` of game time, counted from now.
inline detail::WaitAwaiter Seconds(float seconds) {
  return {{RoutineWait::Kind::Time, detail::NowForRoutines() + seconds, {}, {}}};
}
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Condition, 0, std::move(condition), {}}};
}
// co_await StartRoutine(Other()) waits until the other routine has finished.
inline detail::WaitAwaiter operator co_await(RoutineHandle other) {
  return {{RoutineWait::Kind::Routine, 0, {}, other}};
}

// Runs the routines of all behaviours; owned by the engine.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle Start(ObjectId owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(ObjectId owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const;
  // The routine phase of a frame. `alive` says whether an owner may still run.
  void Tick(uint64_t frame, double time, const std::function<bool(ObjectId)>& alive);

 private:
  struct Entry {
    uint64_t id;
    ObjectId owner;
    Routine::Handle handle;
    uint64_t suspendedFrame;
    bool finished = false;
  };
  bool Resume(size_t index);
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  uint64_t frame_ = 0;
  uint64_t running_ = 0;  // id of the routine being resumed
};

}  // namespace solvane
