/*
 * Passes set-up calls on to the current network, and keeps two things that belong to the process
 * and not to a network: the application-state event and the queue of main-thread actions. Handlers
 * on the worker fill the queue through ExecuteInUpdate, and the network's frame step empties it
 * through Update.
 */
#include "platform/ads/mobile_ads.h"

#include <deque>
#include <exception>
#include <mutex>

#include "platform/ads/network.h"
#include "platform/core/log.h"

namespace solvane::ads {

namespace {

Network* RequireNetwork(std::string_view what) {
  Network* n = Network::Current();
  if (!n) Log::Error("Ads: {} ignored: no ad network is running", what);
  return n;
}

struct ExecutorQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> actions;
};

// Built on first use, which the language makes thread-safe, so whichever thread comes first finds
// a ready queue.
ExecutorQueue& Queue() {
  static ExecutorQueue queue;
  return queue;
}

}  // namespace

void MobileAds::SetPauseAppWhileAdShown(bool pause) {
  if (Network* n = RequireNetwork("pause option")) n->SetPauseAppWhileAdShown(pause);
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
  if (Network* n = RequireNetwork("request configuration")) n->SetRequestConfiguration(configuration);
}

RequestConfiguration MobileAds::GetRequestConfiguration() {
  Network* n = Network::Current();
  // Without a network this answers with a default configuration and logs nothing, unlike the
  // setters.
  return n ? n->requestConfiguration() : RequestConfiguration{};
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> completionHandler) {
  if (Network* n = RequireNetwork("initialisation")) n->Initialize(std::move(completionHandler));
}

void MobileAds::OpenAdInspector(std::function<void(std::optional<AdError>)> handler) {
  if (Network* n = RequireNetwork("ad inspector")) n->OpenAdInspector(std::move(handler));
}

uint64_t AppStateEventNotifier::Subscribe(std::function<void(AppState)> handler) {
  return AppStateChanged().Subscribe(std::move(handler));
}

void AppStateEventNotifier::Unsubscribe(uint64_t id) { AppStateChanged().Unsubscribe(id); }

Event<AppState>& AppStateEventNotifier::AppStateChanged() {
  static Event<AppState> event;
  return event;
}

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
  // An empty function would throw std::bad_function_call when Update came to run it.
  if (!action) return;
  auto& q = Queue();
  std::lock_guard lock(q.mutex);
  q.actions.push_back(std::move(action));
}

void MobileAdsEventExecutor::Update() {
  std::deque<std::function<void()>> run;
  {
    auto& q = Queue();
    std::lock_guard lock(q.mutex);
    // Taken out under the lock and run outside it: an action may itself call ExecuteInUpdate,
    // which locks the same mutex, and the worker can go on queuing meanwhile.
    run.swap(q.actions);
  }
  for (auto& action : run) {
    // Caught for each action, so that one failing with a std::exception does not cost those behind
    // it their turn.
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error("Ads: a main-thread action failed: {}", e.what());
    }
  }
}

size_t MobileAdsEventExecutor::PendingCount() {
  auto& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.actions.size();
}

}  // namespace solvane::ads
