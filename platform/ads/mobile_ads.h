#pragma once
// The advertising service's entry points: set-up, the application-state
// notification, the inspector, and the main-thread executor. Handlers given
// here run on the ad network's worker thread; game code moves their effects on
// scene objects to the main thread with MobileAdsEventExecutor::ExecuteInUpdate.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_types.h"

namespace solvane::ads {

class MobileAds {
 public:
  // Whether the app pauses while a full-screen ad is shown. The option is
  // honoured by one mobile platform only; here it is kept for the front end to read.
  static void SetPauseAppWhileAdShown(bool pause);
  static void SetRequestConfiguration(const RequestConfiguration& configuration);
  static RequestConfiguration GetRequestConfiguration();
  // The handler receives the status of every adapter once set-up is complete.
  static void Initialize(std::function<void(const InitializationStatus&)> completionHandler);
  // Opens the inspector overlay; the handler receives an error if it could not
  // open, or none once it has been closed.
  static void OpenAdInspector(std::function<void(std::optional<AdError>)> handler);
};

// Background / foreground changes of the application.
class AppStateEventNotifier {
 public:
  static uint64_t Subscribe(std::function<void(AppState)> handler);
  static void Unsubscribe(uint64_t id);
  // Raised by the network on its worker; subscriptions outlive networks.
  static Event<AppState>& AppStateChanged();
};

class MobileAdsEventExecutor {
 public:
  // Any thread: queues `action` to run on the main thread in the next update.
  static void ExecuteInUpdate(std::function<void()> action);
  // Main thread, once per frame (the ad network's frame step calls it): runs
  // every action queued before the call, in the order queued. Actions queued
  // while it runs wait for the next update.
  static void Update();
  static size_t PendingCount();
};

}  // namespace solvane::ads
