#include "platform/os/focus.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"

namespace solvane::os {

namespace {

struct FocusState {
  std::mutex mutex;
  std::vector<std::pair<FocusListenerId, FocusListener>> listeners;
  FocusListenerId nextId = 1;
  bool focused = true;
};

FocusState& S() {
  static FocusState state;
  return state;
}

}  // namespace

FocusListenerId AddFocusListener(FocusListener listener) {
  std::lock_guard lock(S().mutex);
  const FocusListenerId id = S().nextId++;
  S().listeners.emplace_back(id, std::move(listener));
  return id;
}

void RemoveFocusListener(FocusListenerId id) {
  std::lock_guard lock(S().mutex);
  std::erase_if(S().listeners, [id](const auto& l) { return l.first == id; });
}

void FeedFocus(bool focused) {
  std::vector<std::pair<FocusListenerId, FocusListener>> listeners;
  {
    std::lock_guard lock(S().mutex);
    if (S().focused == focused) return;
    S().focused = focused;
    listeners = S().listeners;
  }
  // Called outside the lock so that a listener may add or remove listeners;
  // one removed by an earlier listener of this round is skipped.
  for (const auto& [id, listener] : listeners) {
    bool stillThere;
    {
      std::lock_guard lock(S().mutex);
      stillThere = std::any_of(S().listeners.begin(), S().listeners.end(),
                               [id = id](const auto& l) { return l.first == id; });
    }
    if (stillThere && listener) listener(focused);
  }
  // Once in the background the app may be stopped without another frame: what
  // the store has committed must be on the disk before this returns.
  if (!focused)
    if (Engine* engine = Engine::CurrentOrNull())
      if (Prefs* prefs = engine->prefs()) prefs->Flush();
}

bool IsFocused() {
  std::lock_guard lock(S().mutex);
  return S().focused;
}

void ResetFocus() {
  std::lock_guard lock(S().mutex);
  S().listeners.clear();
  S().focused = true;
}

}  // namespace solvane::os
