#include "platform/async/main_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace solvane::async {

namespace {

std::mutex g_claimMutex;
int g_claims = 0;
// Read on every checked operation, from any thread: no lock on that path.
std::atomic<std::thread::id> g_mainThread{};

}  // namespace

MainThreadClaim::MainThreadClaim() {
  std::lock_guard lock(g_claimMutex);
  if (g_claims++ == 0) g_mainThread.store(std::this_thread::get_id(), std::memory_order_release);
}

MainThreadClaim::~MainThreadClaim() {
  std::lock_guard lock(g_claimMutex);
  if (--g_claims == 0) g_mainThread.store(std::thread::id(), std::memory_order_release);
}

bool OnMainThread() {
  const std::thread::id main = g_mainThread.load(std::memory_order_acquire);
  return main == std::thread::id() || main == std::this_thread::get_id();
}

void AbortOffMainThread(std::string_view operation) {
  // Straight to stderr: the log may be what the racing thread is in the middle of.
  std::fprintf(stderr, "scene operation %.*s called off the main thread\n",
               static_cast<int>(operation.size()), operation.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace solvane::async
