/*
 * Runs coroutines in steps: Start takes the coroutine frame over from its Routine and runs it to
 * its first suspension, and Tick later resumes the entries whose wait is over. Stopping or
 * finishing only marks an entry. Tick destroys the marked frames once no routine is running, so a
 * routine may stop itself or start others in the middle of a step.
 */
#include "platform/scene/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {

// Swallows the exception after logging it, so the coroutine goes on to its final suspension and
// counts as finished instead of throwing out of resume().
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Exception in a stepped routine: {}", e.what());
  } catch (...) {
    Log::Error("Exception in a stepped routine");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

double detail::NowForRoutines() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->time().time : 0.0;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine) {
  // From here on the entry owns the frame, and the emptied Routine destroys nothing.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint64_t id = nextId_++;
  entries_.push_back({id, owner, h, frame_});
  Resume(entries_.size() - 1);
  return {id};
}

bool RoutineScheduler::Resume(size_t index) {
  uint64_t id = entries_[index].id;
  Routine::Handle h = entries_[index].handle;
  // Saved and restored because a routine may start another, which nests Resume; running_ is 0
  // again only when the outermost one has returned.
  uint64_t outer = running_;
  running_ = id;
  h.resume();
  running_ = outer;
  // The vector may have grown while the routine ran.
  Entry* e = Find(id);
  if (!e) return false;
  // Tick skips an entry stamped with its own frame number: after a suspension in frame 7, Tick(7)
  // passes over it and Tick(8) tests its wait.
  e->suspendedFrame = frame_;
  if (h.done()) e->finished = true;
  return !e->finished;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
  for (auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
  for (auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  // Only marks the entry, since the routine may be the one running now and its frame must outlive
  // this call.
  if (Entry* e = Find(handle.id)) e->finished = true;
}

void RoutineScheduler::StopAll(ObjectId owner) {
  for (auto& e : entries_)
    if (e.owner == owner) e.finished = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Entry* e = Find(handle.id);
  return e && !e->finished;
}

size_t RoutineScheduler::Count() const {
  return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.finished; }));
}

void RoutineScheduler::Tick(uint64_t frame, double time, const std::function<bool(ObjectId)>& alive) {
  frame_ = frame;
  if (entries_.empty()) return;
  // Routines started during the pass land beyond this count; they have already run their first
  // step and wait for a later Tick.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.finished) continue;
    if (!alive(e.owner)) {
      e.finished = true;
      continue;
    }
    if (e.suspendedFrame >= frame) continue;
    // The wait lives in the coroutine's promise, so this reference holds even if a condition
    // starts a routine and entries_ reallocates.
    const RoutineWait& w = e.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::NextFrame: ready = true; break;
      // The tolerance absorbs float frame times adding up just short of the mark.
      case RoutineWait::Kind::Time: ready = time >= w.until - 1e-6; break;
      case RoutineWait::Kind::Condition: ready = !w.condition || w.condition(); break;
      // A routine already swept out of entries_ counts as not running, and so does an empty
      // handle, as ids start at 1.
      case RoutineWait::Kind::Routine: ready = !IsRunning(w.routine); break;
    }
    if (ready) Resume(i);
  }
  // Finished frames are freed only here, never while one of them runs.
  if (running_ == 0) {
    auto end = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
      if (!e.finished) return false;
      e.handle.destroy();
      return true;
    });
    entries_.erase(end, entries_.end());
  }
}

}  // namespace solvane
