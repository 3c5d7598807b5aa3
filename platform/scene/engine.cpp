#include "platform/scene/engine.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine_internal.h"

// The engine's own life and its frame: the stages, the systems, the start
// hooks and the lists of each-frame hooks. Activation and destroys are in
// engine_lifecycle.cpp, scenes and lookups in engine_scenes.cpp, copies in
// engine_instantiate.cpp, calls by name in engine_calls.cpp.

namespace solvane {

namespace {

enum List { kUpdate = 0, kFixed = 1, kLate = 2 };
constexpr uint32_t kListHook[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
constexpr const char* kListName[3] = {"Update", "FixedUpdate", "LateUpdate"};
// Components made by start hooks start in the same frame, up to this many a
// frame; the rest start in later frames. A template whose start copies itself
// twice would otherwise double without end inside one frame.
constexpr int kMaxLateStarts = 2000;

}  // namespace

Engine::Engine() : ownPrefs_(std::make_unique<Prefs>()), prefs_(ownPrefs_.get()) { current_.Enter(this); }

void Engine::SetPrefs(Prefs* prefs) { prefs_ = prefs ? prefs : ownPrefs_.get(); }

Engine::~Engine() {
  // Tear down with destruction hooks but without quit hooks: an engine that
  // goes away without Shutdown was not quit by the player.
  shutDown_ = true;
  while (!scenes_.empty()) UnloadScene(*scenes_.back());
  if (persistent_) {
    for (auto& r : std::vector<SceneNode*>([&] {
           std::vector<SceneNode*> v;
           for (auto& n : persistent_->roots_) v.push_back(n.get());
           return v;
         }()))
      DestroyNow(*r);
  }
  persistent_ = nullptr;
  // After the scenes: their components' destruction hooks still reach the services.
  services_.clear();
  current_.Leave();
}

Engine& Engine::Current() { return *CurrentInstance<Engine>::Get(); }
Engine* Engine::CurrentOrNull() { return CurrentInstance<Engine>::Get(); }

void Engine::Quit() { quitRequested_ = true; }

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  quitRequested_ = true;
  std::vector<Ref<Component>> all;
  ForEachNode(false, [&](SceneNode& n) {
    for (auto& c : n.components_)
      if (c->live_) all.emplace_back(c.get());
    return true;
  });
  for (auto& r : all)
    if (Component* c = r.Get()) Call(*c, &Component::OnApplicationQuit, "OnApplicationQuit");
  while (!scenes_.empty()) UnloadScene(*scenes_.back());
  if (persistent_)
    while (!persistent_->roots_.empty()) DestroyNow(*persistent_->roots_.back());
  prefs_->CommitFrame();
  // The process may end once the engine is down: the store's writer must be done by then.
  prefs_->Flush();
  RunStage(Stage::Commit);
}

// ---- frame ---------------------------------------------------------------------

void Engine::Step(float frameSeconds) {
  SOLVANE_MAIN_THREAD_ONLY("Step");
  if (frameSeconds < 0) frameSeconds = 0;
  float dt = std::min(frameSeconds, time_.maximumDeltaTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = frameSeconds;
  time_.unscaledTime += frameSeconds;
  const float scaled = dt * time_.timeScale;

  RunStage(Stage::Input);
  RunStage(Stage::Pose);

  const double frameEnd = time_.time + scaled;
  fixedAccumulator_ += scaled;
  // A tiny tolerance keeps a 0.02 s frame at exactly one 0.02 s step despite rounding.
  while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-6f && time_.fixedDeltaTime > 0) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    FixedStep();
  }
  time_.inFixedStep = false;
  time_.time = frameEnd;
  time_.deltaTime = scaled;

  RunStarts();
  RunHookList(kUpdate);
  routines_.Tick(time_.frameCount, time_.time, ownerCanRun_);
  RunScheduledCalls();
  RunHookList(kLate);
  ProcessDestroys();
  RunStage(Stage::SceneLoading);
  prefs_->CommitFrame();
  RunStage(Stage::Commit);
  RunStage(Stage::Render);
  // Copies made between frames (commands, the front end) count towards the next one.
  instantiatedThisFrame_ = 0;
  if (quitRequested_) Shutdown();
}

void Engine::Advance(float seconds, float frameSeconds) {
  const double end = time_.time + seconds - 1e-6;
  while (time_.time < end && !shutDown_) Step(frameSeconds);
}

void Engine::FixedStep() {
  RunHookList(kFixed);
  RunStage(Stage::FixedStep);
}

Engine::SystemId Engine::AddSystem(Stage stage, std::string name, std::function<void()> run) {
  SystemId id = nextSystemId_++;
  systems_.push_back({id, stage, std::move(name), std::move(run)});
  return id;
}

void Engine::RemoveSystem(SystemId id) {
  for (auto& s : systems_)
    if (s.id == id) {
      s.run = nullptr;
      systemsRemoved_ = true;
    }
}

void Engine::RunStage(Stage stage) {
  if (systems_.empty()) return;
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (systems_[i].stage != stage || !systems_[i].run) continue;
    auto run = systems_[i].run;  // the system may add or remove systems
    try {
      run();
    } catch (const std::exception& e) {
      Log::Error("System '{}' failed: {}", systems_[i].name, e.what());
    }
  }
  if (!systemsRemoved_) return;
  systemsRemoved_ = false;
  std::erase_if(systems_, [](const System& s) { return !s.run; });
}

void Engine::Call(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", c.GetType().name, hookName, c.node().path(), e.what());
  } catch (...) {
    Log::Error("{}.{} on '{}' failed", c.GetType().name, hookName, c.node().path());
  }
}

void Engine::RunStarts() {
  // What the frame brought (loads, activations, copies made outside the start
  // hooks) starts in full; what start hooks made, in this frame or carried
  // over from an earlier one, starts up to kMaxLateStarts a frame.
  if (startQueue_.empty() && lateStartQueue_.empty()) return;
  std::vector<Ref<Component>> fresh;
  fresh.swap(startQueue_);
  runningStarts_ = true;
  auto start = [this](const Ref<Component>& ref) {
    Component* c = ref.Get();
    if (!c) return;
    c->startQueued_ = false;
    if (c->started_ || !c->live_) return;
    c->started_ = true;
    Call(*c, &Component::Start, "Start");
    if (c->live_) AddToLists(*c);
  };
  for (const auto& ref : fresh) start(ref);
  int lateStarts = 0;
  for (int round = 0; round < kMaxRounds && !lateStartQueue_.empty(); ++round) {
    std::vector<Ref<Component>> queue;
    queue.swap(lateStartQueue_);
    for (size_t i = 0; i < queue.size(); ++i) {
      if (lateStarts >= kMaxLateStarts) {
        // The rest waits for the next frame, ahead of what it queued.
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(i));
        queue.insert(queue.end(), lateStartQueue_.begin(), lateStartQueue_.end());
        lateStartQueue_.swap(queue);
        runningStarts_ = false;
        return;
      }
      if (queue[i] && !queue[i]->started_ && queue[i]->live_) ++lateStarts;
      start(queue[i]);
    }
  }
  runningStarts_ = false;
}

void Engine::RunHookList(int list) {
  switch (list) {
    case kUpdate: return RunHooks<&Component::Update>(list);
    case kFixed: return RunHooks<&Component::FixedUpdate>(list);
    default: return RunHooks<&Component::LateUpdate>(list);
  }
}

// One loop per hook kind. While it runs the list does not move: components
// that join it wait in `joining_` until the loop is over (they run from the
// next frame), and those that leave become empty slots, closed up before the
// next loop over the list, in order.
template <void (Component::*Hook)()>
void Engine::RunHooks(int list) {
  auto& v = lists_[list];
  if (listsDirty_[list]) {
    size_t out = 0;
    for (Component* c : v) {
      if (!c) continue;
      c->slots_[list] = int(out);
      v[out++] = c;
    }
    v.resize(out);
    listsDirty_[list] = false;
  }
  running_ = list;
  Component* const* const items = v.data();
  const size_t n = v.size();
  size_t i = 0;
  // The handler only costs when something throws.
  while (i < n) {
    try {
      for (; i < n; ++i)
        if (Component* c = items[i]) (c->*Hook)();
    } catch (const std::exception& e) {
      ReportHookFailure(items[i], kListName[list], e.what());
      ++i;
    } catch (...) {
      ReportHookFailure(items[i], kListName[list], "unknown exception");
      ++i;
    }
  }
  running_ = -1;
  for (Component* c : joining_) {
    if (c) c->slots_[list] = int(v.size());
    else listsDirty_[list] = true;
    v.push_back(c);
  }
  joining_.clear();
}

void Engine::ReportHookFailure(Component* c, const char* hookName, const char* what) {
  if (c) Log::Error("{}.{} on '{}' failed: {}", c->GetType().name, hookName, c->node().path(), what);
}

void Engine::AddToLists(Component& c) {
  uint32_t hooks = c.GetType().hooks;
  for (int l = 0; l < 3; ++l) {
    if (!(hooks & kListHook[l]) || c.slots_[l] >= 0) continue;
    // Past the end of the list: a place among the joiners of the running loop.
    c.slots_[l] = int(lists_[l].size() + (l == running_ ? joining_.size() : 0));
    (l == running_ ? joining_ : lists_[l]).push_back(&c);
  }
}

void Engine::RemoveFromLists(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if (c.slots_[l] < 0) continue;
    const size_t slot = size_t(c.slots_[l]);
    if (slot < lists_[l].size()) lists_[l][slot] = nullptr;
    else joining_[slot - lists_[l].size()] = nullptr;
    c.slots_[l] = -1;
    listsDirty_[l] = true;
  }
}

}  // namespace solvane
