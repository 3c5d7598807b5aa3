/*
 * Simulates an ad network: loads, shows, banner events and the inspector are answered from
 * settings. A request settles its outcome under mutex_, then posts the answer to the dispatcher's
 * worker, whose clock Frame moves on with the engine's unscaled time. Answer handlers and events
 * run with the lock released, since they may call back into the network. A full-screen ad passes
 * from Load through Show to Complete and Close, and showing_ holds one such ad at a time.
 */
#include "platform/ads/network.h"

#include <algorithm>

#include "platform/ads/banner_view.h"
#include "platform/ads/full_screen_ad.h"
#include "platform/ads/mobile_ads.h"
#include "platform/async/dispatcher.h"
#include "platform/core/log.h"
#include "platform/os/focus.h"
#include "platform/scene/engine.h"

namespace solvane::ads {

// ---- network ------------------------------------------------------------------------------

Network::Network(Engine& engine, NetworkSettings settings)
    : engine_(engine),
      settings_(std::move(settings)),
      random_(settings_.seed),
      dispatcher_(std::make_unique<async::Dispatcher>("Ad network")) {
  // Brings the dispatcher to the engine's clock before anything can be posted; Frame goes on from
  // the same clock.
  dispatcher_->Advance(engine_.time().unscaledTime);
  appState_ = os::IsFocused() ? AppState::Foreground : AppState::Background;
  focusListener_ = os::AddFocusListener(
      [this](bool focused) { SetAppState(focused ? AppState::Foreground : AppState::Background); });
  systemId_ = engine_.AddSystem(Stage::Input, "ad network", [this] { Frame(); });
  // Comes last, so that Current() hands out this network only once its listener and frame step are
  // in place.
  current_.Enter(this);
}

Network::~Network() {
  // Taken down in order: first Current() stops leading here, then the focus listener and the frame
  // step, which call into this object, are removed. The dispatcher goes while mutex_ and the other
  // members its jobs use still exist, which is why it is reset here and not left to member
  // destruction.
  current_.Leave();
  os::RemoveFocusListener(focusListener_);
  engine_.RemoveSystem(systemId_);
  dispatcher_.reset();
}

Network* Network::Current() { return CurrentInstance<Network>::Get(); }

void Network::Frame() {
  // The executor runs where the answers of one whole hand-over are in (see Advance).
  dispatcher_->Advance(engine_.time().unscaledTime, [] { MobileAdsEventExecutor::Update(); });
}

NetworkSettings Network::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void Network::SetSettings(const NetworkSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  // Restarts the sequence of draws even if the seed is unchanged, so the same loads made after
  // this call meet the same draws again. Queued answers and an ad on screen are left as they are.
  random_ = Random(settings.seed);
}

void Network::SetAutoClose(bool autoClose) {
  std::lock_guard lock(mutex_);
  settings_.autoClose = autoClose;
}

// `change` runs with mutex_ held, so it should only edit the settings it is given and not call the
// network. Without a kind it is run on the settings of each kind in turn.
void Network::Configure(std::optional<AdKind> kind, const std::function<void(AdKindSettings&)>& change) {
  std::lock_guard lock(mutex_);
  if (kind)
    change(settings_[*kind]);
  else
    for (auto& k : settings_.kinds) change(k);
}

bool Network::OnWorkerThread() const { return dispatcher_->OnWorkerThread(); }
double Network::Now() const { return dispatcher_->Now(); }
void Network::Post(double delaySeconds, std::function<void()> fn) {
  dispatcher_->After(delaySeconds, std::move(fn));
}

AdError Network::Error(int code, std::string message) {
  return AdError(code, std::string(kErrorDomain), std::move(message));
}

// The caller must hold mutex_. Show needs the answer while it is already inside the lock;
// IsTestDevice takes the lock for everyone else.
bool Network::IsTestDeviceLocked() const {
  const auto& ids = requestConfiguration_.testDeviceIds;
  return std::find(ids.begin(), ids.end(), settings_.deviceId) != ids.end();
}

bool Network::IsTestDevice() const {
  std::lock_guard lock(mutex_);
  return IsTestDeviceLocked();
}

// ---- set-up -----------------------------------------------------------------------------

void Network::SetPauseAppWhileAdShown(bool pause) {
  std::lock_guard lock(mutex_);
  pause_ = pause;
}

bool Network::pauseAppWhileAdShown() const {
  std::lock_guard lock(mutex_);
  return pause_;
}

void Network::SetRequestConfiguration(RequestConfiguration configuration) {
  std::lock_guard lock(mutex_);
  requestConfiguration_ = std::move(configuration);
}

RequestConfiguration Network::requestConfiguration() const {
  std::lock_guard lock(mutex_);
  return requestConfiguration_;
}

bool Network::initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void Network::Initialize(std::function<void(const InitializationStatus&)> handler) {
  // Read once, so that the delay and the latency reported to the handler agree: 0.5 seconds is
  // reported as 500. The initialized flag is set in the same job before the handler runs, so a
  // handler that asks initialized() gets true.
  double latency = settings().initLatency;
  Post(latency, [this, latency, handler = std::move(handler)] {
    {
      std::lock_guard lock(mutex_);
      initialized_ = true;
    }
    InitializationStatus status(
        {{"solvane.ads.SimulatedNetwork", {AdapterState::Ready, "Ready", static_cast<int>(latency * 1000)}}});
    if (handler) handler(status);
  });
}

// ---- loads ----------------------------------------------------------------------------------

void Network::Load(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                   std::function<void(bool filled, std::optional<LoadAdError> error)> answer) {
  std::optional<LoadAdError> error;
  bool filled = false;
  double latency = 0;
  {
    std::lock_guard lock(mutex_);
    // The record goes in with a blank answer that is filled in at the end of this block. Both
    // happen under one lock, so Loads() cannot return a half-written record and back() is still
    // this load's.
    loads_.push_back({kind, adUnitId, request, dispatcher_->Now(), {}});
    const AdKindSettings& k = settings_[kind];
    latency = k.latency;
    // One draw per load whatever the outcome, so that a change of one kind's
    // settings does not shift the answers of the others.
    const float draw = random_.Value();
    // An empty unit id outranks the kind's configured error, and both leave `filled` false.
    // Otherwise a fillRate of 0.3 fills on a draw of 0.25 but not on 0.6, and a rate of 1 or more
    // fills whatever the draw.
    if (adUnitId.empty())
      error = LoadAdError(kInvalidRequest, std::string(kErrorDomain),
                          "Invalid request: the ad unit id is empty.");
    else if (!k.error.empty())
      error = LoadAdError(kInternalError, std::string(kErrorDomain), k.error);
    else
      filled = k.fillRate >= 1 || draw < k.fillRate;
    // A queued answer replaces the whole outcome, latency and errors included, and is used up by
    // one load, oldest first. The draw has been made by then, so queued answers do not shift the
    // random sequence either.
    auto& queued = queuedAnswers_[static_cast<size_t>(kind)];
    if (!queued.empty()) {
      filled = queued.front().filled;
      error = queued.front().error;
      latency = queued.front().latency;
      queued.pop_front();
    }
    loads_.back().answer = {filled, error, latency};
  }
  // Refused requests are posted as well, so the answer does not run inside the caller's own call
  // to Load.
  Post(latency, [answer = std::move(answer), filled, error = std::move(error)] {
    if (answer) answer(filled, error);
  });
}

std::vector<LoadRecord> Network::Loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

std::vector<LoadRecord> Network::LoadsFrom(size_t first) const {
  std::lock_guard lock(mutex_);
  // `first` is the number of records the caller has already seen: with 5 loads, 3 returns the last
  // two and 5 returns none. The test also keeps the iterator below within the vector.
  if (first >= loads_.size()) return {};
  return {loads_.begin() + static_cast<std::ptrdiff_t>(first), loads_.end()};
}

void Network::QueueAnswer(AdKind kind, LoadAnswer answer) {
  std::lock_guard lock(mutex_);
  queuedAnswers_[static_cast<size_t>(kind)].push_back(std::move(answer));
}

// ---- full-screen ads ----------------------------------------------------------------------

bool Network::CanShow(const FullScreenAd& ad) const { return !ad.destroyed_ && !ad.shown_; }

void Network::Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> rewardHandler) {
  if (ad->destroyed()) {
    Log::Warning("Ads: a destroyed {} ad cannot be shown", AdKindName(ad->kind()));
    return;
  }
  std::optional<AdError> failure;
  uint64_t showId = 0;
  double showSeconds = 0;
  AdValue value;
  {
    std::lock_guard lock(mutex_);
    const AdKindSettings& k = settings_[ad->kind()];
    // The order matters: an ad shown a second time reports kAdReused even while it is itself on
    // screen. The failing branches leave shown_ alone, so an ad held back by another one can be
    // tried again later.
    if (ad->shown_) {
      failure = Error(kAdReused, "The ad has already been shown.");
    } else if (showing_) {
      failure = Error(kAlreadyShowing, "Another full-screen ad is being shown.");
    } else if (k.showFails) {
      failure = Error(kInternalError, k.showFailMessage);
    } else {
      // Set under the lock that tested it, so two threads showing the same ad cannot both get
      // through.
      ad->shown_ = true;
      showId = nextShowId_++;
      showSeconds = k.showSeconds;
      const double now = dispatcher_->Now();
      showing_ = Showing{
          ad, std::move(rewardHandler),
          ShownAd{ad->kind(), ad->adUnitId(), now, now + showSeconds, false, IsTestDeviceLocked()}, showId};
      value = AdValue{AdValue::PrecisionType::Estimated, k.paidValue, k.currencyCode};
    }
  }
  if (failure) {
    Post(0, [ad, e = *failure] {
      if (!ad->destroyed()) ad->OnAdFullScreenContentFailed.Raise(e);
    });
    return;
  }
  // One job raises all three, which fixes their order: opened, impression, paid.
  Post(0, [ad, value] {
    if (ad->destroyed()) return;
    ad->OnAdFullScreenContentOpened.Raise();
    ad->OnAdImpressionRecorded.Raise();
    ad->OnAdPaid.Raise(value);
  });
  // The id ties this timer to its own show. If show 1 is closed early and show 2 begins, the timer
  // of show 1 finds id 2 in showing_ and does nothing.
  Post(showSeconds, [this, showId] { Complete(showId); });
}

void Network::Complete(uint64_t showId) {
  std::function<void(Reward)> rewardHandler;
  Reward reward;
  bool autoClose = false;
  std::shared_ptr<FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    if (!showing_ || showing_->showId != showId) return;  // closed early
    showing_->state.canClose = true;
    ad = showing_->ad;
    const AdKindSettings& k = settings_[ad->kind()];
    if (k.reward) {
      rewardHandler = std::move(showing_->rewardHandler);
      reward = {k.rewardType, k.rewardAmount};
    }
    // Dropped whether or not a reward is granted, which releases whatever the handler captured and
    // rules out a second reward.
    showing_->rewardHandler = nullptr;
    autoClose = settings_.autoClose;
  }
  if (rewardHandler && !ad->destroyed()) rewardHandler(reward);
  // Already on the worker, so the closed event follows the reward directly. If the reward handler
  // has closed the ad itself, the id no longer matches and nothing is raised twice. Without
  // autoClose the ad stays up, with canClose true, until CloseShownAd.
  if (autoClose) Close(showId, true);
}

// A showId of 0 means whichever ad is showing. Callers on the worker pass raiseNow; others have
// the event posted there. canClose is not tested: closing before the show's time is up succeeds,
// and Complete then grants no reward.
bool Network::Close(uint64_t showId, bool raiseNow) {
  std::shared_ptr<FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    if (!showing_ || (showId != 0 && showing_->showId != showId)) return false;
    ad = std::move(showing_->ad);
    // Emptied before the event is raised, so a closed handler can show the next ad without meeting
    // kAlreadyShowing.
    showing_.reset();
  }
  auto raise = [ad] {
    if (!ad->destroyed()) ad->OnAdFullScreenContentClosed.Raise();
  };
  if (raiseNow)
    raise();
  else
    Post(0, raise);
  return true;
}

std::optional<ShownAd> Network::CurrentlyShown() const {
  std::lock_guard lock(mutex_);
  if (!showing_) return std::nullopt;
  return showing_->state;
}

bool Network::CloseShownAd() { return Close(0, false); }

bool Network::ClickShownAd() {
  std::shared_ptr<FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    if (!showing_) return false;
    ad = showing_->ad;
  }
  Post(0, [ad] {
    if (!ad->destroyed()) ad->OnAdClicked.Raise();
  });
  return true;
}

// ---- inspector -----------------------------------------------------------------------------

void Network::OpenAdInspector(std::function<void(std::optional<AdError>)> handler) {
  std::optional<AdError> error;
  uint64_t id = 0;
  double seconds = 0;
  bool autoClose = false;
  {
    std::lock_guard lock(mutex_);
    if (!settings_.inspectorError.empty()) {
      error = Error(kInternalError, settings_.inspectorError);
    } else if (inspectorOpen_) {
      error = Error(kAlreadyShowing, "The ad inspector is already open.");
    } else {
      inspectorOpen_ = true;
      // A fresh id for each opening, so that a timed close left over from an earlier one does not
      // shut an inspector that was closed by hand and opened again.
      id = ++inspectorId_;
      inspectorHandler_ = handler;
      seconds = settings_.inspectorSeconds;
      autoClose = settings_.autoClose;
    }
  }
  if (error) {
    Post(0, [handler = std::move(handler), e = *error] {
      if (handler) handler(e);
    });
    return;
  }
  // Without autoClose nothing is scheduled, and the inspector stays open until CloseAdInspector.
  if (autoClose) Post(seconds, [this, id] { CloseInspector(id, true); });
}

bool Network::InspectorOpen() const {
  std::lock_guard lock(mutex_);
  return inspectorOpen_;
}

bool Network::CloseAdInspector() { return CloseInspector(0, false); }

bool Network::CloseInspector(uint64_t inspectorId, bool raiseNow) {
  std::function<void(std::optional<AdError>)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!inspectorOpen_ || (inspectorId != 0 && inspectorId != inspectorId_)) return false;
    // Marked closed, and its handler taken out, before that handler runs, so the handler may open
    // the inspector again.
    inspectorOpen_ = false;
    handler = std::move(inspectorHandler_);
    inspectorHandler_ = nullptr;
  }
  auto raise = [handler = std::move(handler)] {
    if (handler) handler(std::nullopt);
  };
  if (raiseNow)
    raise();
  else
    Post(0, std::move(raise));
  return true;
}

// ---- banners ----------------------------------------------------------------------------------

void Network::Track(const std::shared_ptr<BannerView>& banner) {
  std::lock_guard lock(mutex_);
  // The list holds weak references, so tracking keeps no banner alive; entries of banners that are
  // gone are swept out whenever a new one arrives.
  std::erase_if(banners_, [](const auto& w) { return w.expired(); });
  banners_.push_back(banner);
}

std::vector<BannerState> Network::Banners() const {
  std::vector<std::shared_ptr<BannerView>> live;
  {
    std::lock_guard lock(mutex_);
    for (const auto& w : banners_)
      if (auto b = w.lock()) live.push_back(std::move(b));
  }
  std::vector<BannerState> out;
  // The strong references gathered above keep the banners alive while their states are copied
  // without the network's lock. Destroyed banners that someone still holds are left out.
  for (const auto& b : live)
    if (!b->destroyed()) out.push_back(b->state());
  return out;
}

bool Network::ClickBanner(uint64_t id) {
  std::vector<std::shared_ptr<BannerView>> live;
  {
    std::lock_guard lock(mutex_);
    for (const auto& w : banners_)
      if (auto b = w.lock()) live.push_back(std::move(b));
  }
  // Outside the network's lock, as in Banners(): a banner's own lock is never taken inside it.
  auto it = std::find_if(live.begin(), live.end(), [id](const auto& b) { return b->state().id == id; });
  if (it == live.end() || (*it)->destroyed() || !(*it)->state().onScreen()) return false;
  std::shared_ptr<BannerView> banner = *it;
  Post(0, [weak = std::weak_ptr<BannerView>(banner)] {
    if (auto b = weak.lock(); b && !b->destroyed()) b->OnAdClicked.Raise();
  });
  return true;
}

void Network::AfterBannerLoaded(const std::shared_ptr<BannerView>& banner) {
  AdValue value;
  {
    std::lock_guard lock(mutex_);
    const AdKindSettings& k = settings_[AdKind::Banner];
    // The value is fixed when the load is answered; a later change of settings does not alter an
    // event already posted.
    value = AdValue{AdValue::PrecisionType::Estimated, k.paidValue, k.currencyCode};
  }
  // A banner's impression counts once it is on screen.
  Post(0, [weak = std::weak_ptr<BannerView>(banner), value] {
    // Visibility is read when the job runs, after the loaded handlers have been called, so a
    // handler that shows or hides the banner has its effect on whether an impression is recorded.
    auto b = weak.lock();
    if (!b || b->destroyed() || !b->state().visible) return;
    b->OnAdImpressionRecorded.Raise();
    b->OnAdPaid.Raise(value);
  });
}

// ---- application state -------------------------------------------------------------------------

void Network::SetAppState(AppState state) {
  {
    std::lock_guard lock(mutex_);
    // Repeated focus reports of the same state are dropped, so subscribers hear only changes. The
    // state found at construction is stored without an event.
    if (appState_ == state) return;
    appState_ = state;
  }
  Post(0, [state] { AppStateEventNotifier::AppStateChanged().Raise(state); });
}

AppState Network::appState() const {
  std::lock_guard lock(mutex_);
  return appState_;
}

// Lets callers ask without holding a network: with none running, nothing is shown.
std::optional<ShownAd> CurrentlyShown() {
  Network* n = Network::Current();
  return n ? n->CurrentlyShown() : std::nullopt;
}

bool CloseShownAd() {
  Network* n = Network::Current();
  return n && n->CloseShownAd();
}

}  // namespace solvane::ads
