#pragma once
// Scene state (nodes, components, transforms, scenes, preferences) belongs to
// the thread that runs the frame. A worker hands its effects to that thread
// through an executor; a handler that touches the scene from the worker
// instead is a race that the deterministic dispatcher hides, because the main
// thread sleeps while the worker runs. Builds with SOLVANE_THREAD_CHECKS (Debug
// and the sanitizer builds) make every scene operation check its thread and
// stop the process with a line naming the operation.

#include <string_view>
#include <thread>

namespace solvane::async {

// Held by each engine: the thread that creates the first live engine becomes
// the main thread, until the last one goes. With no engine, every thread may
// use scene objects (detached trees built in tests, tools).
class MainThreadClaim {
 public:
  MainThreadClaim();
  MainThreadClaim(const MainThreadClaim&) = delete;
  MainThreadClaim& operator=(const MainThreadClaim&) = delete;
  ~MainThreadClaim();
};

bool OnMainThread();
// Writes "scene operation OPERATION called off the main thread" and aborts.
[[noreturn]] void AbortOffMainThread(std::string_view operation);
inline void CheckMainThread(std::string_view operation) {
  if (!OnMainThread()) AbortOffMainThread(operation);
}

}  // namespace solvane::async

#if defined(SOLVANE_THREAD_CHECKS)
#define SOLVANE_MAIN_THREAD_ONLY(operation) ::solvane::async::CheckMainThread(operation)
#else
#define SOLVANE_MAIN_THREAD_ONLY(operation) static_cast<void>(0)
#endif
