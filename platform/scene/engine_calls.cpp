// Operations called by name on a component, at once or scheduled (after a
// delay, repeating).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {

// ---- calls by name -------------------------------------------------------------------

bool Engine::CallMethod(Component& target, std::string_view method, const Arg& arg) {
  SOLVANE_MAIN_THREAD_ONLY("CallMethod");
  const MethodInfo* m = target.GetType().FindMethod(method);
  if (!m) {
    Log::Error("{} on '{}' has no operation '{}'", target.GetType().name, target.node().path(), method);
    return false;
  }
  // Operations without arguments pass through here as well: scheduled calls arrive with the
  // default Arg.
  if (!m->invoke) {
    Log::Error("{}.{} takes {} arguments, not one", target.GetType().name, method, m->args.size());
    return false;
  }
  auto converted = ConvertArg(arg, m->arg);
  if (!converted) {
    Log::Error("{}.{} takes {}, not '{}'", target.GetType().name, method, ArgKindName(m->arg), ArgToString(arg));
    return false;
  }
  try {
    m->invoke(target, *converted);
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", target.GetType().name, method, target.node().path(), e.what());
  }
  // True means the operation was found and its argument fitted; one that threw a standard
  // exception is logged and still counts as called.
  return true;
}

bool Engine::CallMethod(Component& target, std::string_view method, const std::vector<Arg>& args) {
  const MethodInfo* m = target.GetType().FindMethod(method);
  if (!m) {
    Log::Error("{} on '{}' has no operation '{}'", target.GetType().name, target.node().path(), method);
    return false;
  }
  if (args.size() != m->args.size()) {
    Log::Error("{}.{} takes {} arguments, not {}", target.GetType().name, method, m->args.size(),
               args.size());
    return false;
  }
  // Every argument is converted before the call, so one that does not fit is reported without the
  // operation having run.
  std::vector<Arg> converted;
  for (size_t i = 0; i < args.size(); ++i) {
    auto c = ConvertArg(args[i], m->args[i]);
    if (!c) {
      Log::Error("{}.{} takes {} as argument {}, not '{}'", target.GetType().name, method,
                 ArgKindName(m->args[i]), i + 1, ArgToString(args[i]));
      return false;
    }
    converted.push_back(std::move(*c));
  }
  try {
    m->invokeWith(target, converted);
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", target.GetType().name, method, target.node().path(), e.what());
  }
  return true;
}

void Engine::ScheduleCall(Component& owner, std::string_view method, float delay, float interval) {
  SOLVANE_MAIN_THREAD_ONLY("ScheduleCall");
  const MethodInfo* m = owner.GetType().FindMethod(method);
  // A scheduled call stores no argument, so an operation that takes any is refused now instead of
  // when it falls due.
  if (!m || !m->args.empty()) {
    Log::Error("Trying to Invoke method: {}.{} couldn't be called.", owner.GetType().name, method);
    return;
  }
  // The due time is in game time, so it follows the time scale. A negative delay counts as zero,
  // and the order number settles ties between equal due times.
  calls_.push_back(std::make_unique<ScheduledCall>(ScheduledCall{
      owner.id(), std::string(method), time_.time + std::max(0.0f, delay), interval, nextCallOrder_++}));
  liveCallsByOwner_[owner.id()].push_back(calls_.back().get());
}

// Only flags the call and takes it off its owner's list. The record stays in calls_ until
// RunScheduledCalls erases it, so references and indexes held by a running loop remain good.
void Engine::MarkCancelled(ScheduledCall& call) {
  if (call.cancelled) return;
  call.cancelled = true;
  auto it = liveCallsByOwner_.find(call.owner);
  if (it == liveCallsByOwner_.end()) return;
  auto& live = it->second;
  // The last entry fills the gap, which is cheap and allowed because the order of an owner's list
  // carries no meaning.
  if (auto at = std::find(live.begin(), live.end(), &call); at != live.end()) {
    *at = live.back();
    live.pop_back();
  }
  // No empty list stays in the map, so finding an owner there means it has at least one live call.
  if (live.empty()) liveCallsByOwner_.erase(it);
}

void Engine::CancelCalls(ObjectId owner, std::string_view method) {
  SOLVANE_MAIN_THREAD_ONLY("CancelCalls");
  auto it = liveCallsByOwner_.find(owner);
  if (it == liveCallsByOwner_.end()) return;
  // A copy: cancelling takes the call off the owner's list.
  const std::vector<ScheduledCall*> live = it->second;
  for (ScheduledCall* c : live)
    if (method.empty() || c->method == method) MarkCancelled(*c);
}

// A destroyed owner's calls are never made; they go with the next run.
void Engine::ForgetCalls(ObjectId owner) {
  auto it = liveCallsByOwner_.find(owner);
  if (it == liveCallsByOwner_.end()) return;
  // Flags directly instead of through MarkCancelled, which would alter the list under this loop;
  // the whole entry goes right after.
  for (ScheduledCall* c : it->second) c->cancelled = true;
  liveCallsByOwner_.erase(it);
}

bool Engine::IsCallScheduled(ObjectId owner, std::string_view method) const {
  auto it = liveCallsByOwner_.find(owner);
  if (it == liveCallsByOwner_.end()) return false;
  for (const ScheduledCall* c : it->second)
    if (method.empty() || c->method == method) return true;
  return false;
}

void Engine::RunScheduledCalls() {
  if (calls_.empty()) return;
  // The small tolerance lets a call run in the frame that reaches its due time despite rounding.
  const double now = time_.time + 1e-6;
  const size_t n = calls_.size();
  // Indexes are collected before anything runs, so a call scheduled by one of these operations
  // waits for the next run, even with no delay.
  std::vector<size_t> due;
  for (size_t i = 0; i < n; ++i)
    if (!calls_[i]->cancelled && calls_[i]->due <= now) due.push_back(i);
  // Earliest due first, then the order of scheduling. A repeating call makes all its owed calls at
  // its own turn, before the next index is taken.
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    const ScheduledCall &ca = *calls_[a], &cb = *calls_[b];
    return ca.due != cb.due ? ca.due < cb.due : ca.order < cb.order;
  });
  for (size_t i : due) {
    ScheduledCall& call = *calls_[i];
    // A long frame owes a repeating call several times; each is made.
    for (int guard = 0; guard < 100000 && !call.cancelled && call.due <= now; ++guard) {
      // Looked up again on each pass, since the previous call may have destroyed the owner or
      // queued it for destruction.
      auto* owner = dynamic_cast<Component*>(ObjectRegistry::Get(call.owner));
      if (!owner || owner->destroyQueued_) {
        MarkCancelled(call);
        break;
      }
      // Settled before the call, so the operation can cancel its own repeats, and a single call no
      // longer counts as scheduled while it runs. Due at 1.0 with interval 0.1 and now at 1.25, it
      // runs for 1.0, 1.1 and 1.2 and is left due at 1.3.
      if (call.interval > 0) call.due += call.interval;
      else MarkCancelled(call);
      std::string method = call.method;
      CallMethod(*owner, method);
    }
  }
  // Erasing waits until the loop is done, because it shifts the indexes held in the due list.
  std::erase_if(calls_, [](const std::unique_ptr<ScheduledCall>& c) { return c->cancelled; });
}

}  // namespace solvane
