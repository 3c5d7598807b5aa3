#pragma once
// The simulated ad network behind the advertising service. Its settings decide
// every answer, per ad kind: fill or no fill, a load error, the latency, a show
// failure, how long a shown ad runs before it can be closed, and the reward.
// Latencies are game time (unscaled, so a paused game still gets answers): the
// network runs on the engine's clock, one step per frame in the input stage,
// and delivers its answers on its worker thread, so a headless run gets the
// same answers in the same frames every time.
//
// One network serves the game at a time (the most recently created one that
// lives; it must not outlive its engine); the SDK classes (MobileAds,
// BannerView, InterstitialAd, ...) reach it through Network::Current(). Its
// per-frame step also runs the main-thread executor (MobileAdsEventExecutor),
// and it follows the OS focus for the application-state notification.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"
#include "platform/ads/network_settings.h"
#include "platform/core/current_instance.h"
#include "platform/core/random.h"

namespace solvane {
class Engine;
namespace async {
class Dispatcher;
}
}  // namespace solvane

namespace solvane::ads {

class BannerView;
class FullScreenAd;

// What the front end draws for a full-screen ad while it is shown.
struct ShownAd {
  AdKind kind = AdKind::Interstitial;
  std::string adUnitId;
  double shownAt = 0;     // game time of the show
  double closableAt = 0;  // game time from which it can be closed
  bool canClose = false;
  bool testAd = false;  // this device was listed among the test devices
};

// How the network answers one load: a fill, no fill (neither), or an error, after `latency`.
struct LoadAnswer {
  bool filled = false;
  std::optional<LoadAdError> error;
  double latency = 0;  // game seconds
};

// One load the network was asked for, as asked, and its answer.
struct LoadRecord {
  AdKind kind = AdKind::Interstitial;
  std::string adUnitId;
  AdRequest request;
  double requestedAt = 0;  // game time
  LoadAnswer answer;
};

struct BannerState {
  uint64_t id = 0;  // names the banner for a click from the front end
  std::string adUnitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool loaded = false;
  bool visible = true;
  bool testAd = false;

  // Loaded and not hidden: the front end draws it and a tap on it is a click.
  bool onScreen() const { return loaded && visible; }
};

class Network {
 public:
  explicit Network(Engine& engine, NetworkSettings settings = {});
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  ~Network();

  static Network* Current();

  NetworkSettings settings() const;
  void SetSettings(const NetworkSettings& settings);
  // Whether shown ads close themselves from now on; the fill draws go on as they were.
  void SetAutoClose(bool autoClose);
  // Changes the settings of one kind, or of every kind when `kind` is empty.
  void Configure(std::optional<AdKind> kind, const std::function<void(AdKindSettings&)>& change);

  // ---- front end and play scripts ------------------------------------------------
  std::optional<ShownAd> CurrentlyShown() const;
  // Closes the shown ad at once (its closed event follows on the worker); a
  // rewarded ad closed before it could be closed grants nothing. False when none is shown.
  bool CloseShownAd();
  // A click on the shown ad; false when none is shown.
  bool ClickShownAd();
  bool InspectorOpen() const;
  bool CloseAdInspector();
  std::vector<BannerState> Banners() const;
  // A tap on the banner `id` while it is on screen: its click event follows on
  // the worker. False when no such banner is on screen.
  bool ClickBanner(uint64_t id);
  // Every load so far, in the order asked (what the game asked for, for tests).
  std::vector<LoadRecord> Loads() const;
  // The loads from the `first`-th on (a recorder reads what is new since it last looked).
  std::vector<LoadRecord> LoadsFrom(size_t first) const;
  // The next load of `kind` gets this answer, whatever the settings say (a
  // replayed session's answers, queued in the order they were drawn). Its
  // fill draw is still made, so later draws stay as they were.
  void QueueAnswer(AdKind kind, LoadAnswer answer);
  // The application's state. The network follows the OS focus (os::FeedFocus:
  // the window, or app-background / app-foreground in a script); subscribers
  // hear of a change only, not of the same state twice.
  void SetAppState(AppState state);
  AppState appState() const;

  bool pauseAppWhileAdShown() const;
  RequestConfiguration requestConfiguration() const;
  bool initialized() const;
  // The request configuration lists this device among the test devices.
  bool IsTestDevice() const;
  // True on the network's worker thread, where every handler runs.
  bool OnWorkerThread() const;
  // Game time of the network's clock.
  double Now() const;

  // ---- used by the SDK classes -----------------------------------------------------
  void SetPauseAppWhileAdShown(bool pause);
  void SetRequestConfiguration(RequestConfiguration configuration);
  void Initialize(std::function<void(const InitializationStatus&)> handler);
  void OpenAdInspector(std::function<void(std::optional<AdError>)> handler);
  // Answers a load after the kind's latency: an error, no fill (neither), or a fill.
  void Load(AdKind kind, const std::string& adUnitId, const AdRequest& request,
            std::function<void(bool filled, std::optional<LoadAdError> error)> answer);
  void Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> rewardHandler);
  bool CanShow(const FullScreenAd& ad) const;
  void Track(const std::shared_ptr<BannerView>& banner);
  void AfterBannerLoaded(const std::shared_ptr<BannerView>& banner);
  void Post(double delaySeconds, std::function<void()> fn);

 private:
  struct Showing {
    std::shared_ptr<FullScreenAd> ad;
    std::function<void(Reward)> rewardHandler;
    ShownAd state;
    uint64_t showId = 0;
  };

  void Frame();
  void Complete(uint64_t showId);
  bool Close(uint64_t showId, bool raiseNow);  // showId 0: whatever is shown
  bool CloseInspector(uint64_t inspectorId, bool raiseNow);
  bool IsTestDeviceLocked() const;
  static AdError Error(int code, std::string message);

  Engine& engine_;
  uint64_t systemId_ = 0;
  uint64_t focusListener_ = 0;
  CurrentInstance<Network> current_;

  mutable std::mutex mutex_;
  NetworkSettings settings_;
  Random random_;
  RequestConfiguration requestConfiguration_;
  bool pause_ = false;
  bool initialized_ = false;
  AppState appState_ = AppState::Foreground;
  std::optional<Showing> showing_;
  uint64_t nextShowId_ = 1;
  bool inspectorOpen_ = false;
  uint64_t inspectorId_ = 0;
  std::function<void(std::optional<AdError>)> inspectorHandler_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::vector<LoadRecord> loads_;
  std::array<std::deque<LoadAnswer>, kAdKindCount> queuedAnswers_;

  // Last: the worker stops before anything it may touch is gone.
  std::unique_ptr<async::Dispatcher> dispatcher_;
};

// The current network's state for the front end and scripts (nothing / false
// when no network runs).
std::optional<ShownAd> CurrentlyShown();
bool CloseShownAd();

}  // namespace solvane::ads
