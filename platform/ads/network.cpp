#include "platform/ads/network.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ads/banner_view.h"
#include "platform/ads/full_screen_ad.h"
#include "platform/ads/mobile_ads.h"
#include "platform/async/dispatcher.h"
#include "platform/core/log.h"
#include "platform/os/focus.h"
#include "platform/scene/engine.h"

namespace solvane::ads {

namespace {

using nlohmann::json;

bool ReadNumber(const json& v, double& out, bool nonNegative) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (nonNegative && d < 0) return false;
  out = d;
  return true;
}

bool ApplyKind(const json& j, AdKindSettings& k, std::string_view where, std::string* error) {
  auto fail = [&](const std::string& key, std::string_view what) {
    if (error) *error = fmt::format("ad network settings: \"{}\".\"{}\": {}", where, key, what);
    return false;
  };
  if (!j.is_object()) {
    if (error) *error = fmt::format("ad network settings: \"{}\" must be an object", where);
    return false;
  }
  for (auto& [key, v] : j.items()) {
    double d = 0;
    if (key == "fillRate") {
      if (!ReadNumber(v, d, true) || d > 1) return fail(key, "expected a number from 0 to 1");
      k.fillRate = static_cast<float>(d);
    } else if (key == "latency" || key == "showSeconds") {
      if (!ReadNumber(v, d, true)) return fail(key, "expected seconds, 0 or more");
      (key == "latency" ? k.latency : k.showSeconds) = d;
    } else if (key == "rewardAmount") {
      if (!ReadNumber(v, d, false)) return fail(key, "expected a number");
      k.rewardAmount = d;
    } else if (key == "showFails" || key == "reward") {
      if (!v.is_boolean()) return fail(key, "expected true or false");
      (key == "showFails" ? k.showFails : k.reward) = v.get<bool>();
    } else if (key == "error" || key == "showFailMessage" || key == "rewardType" || key == "currencyCode") {
      if (!v.is_string()) return fail(key, "expected a text");
      std::string& target = key == "error"             ? k.error
                            : key == "showFailMessage" ? k.showFailMessage
                            : key == "rewardType"      ? k.rewardType
                                                       : k.currencyCode;
      target = v.get<std::string>();
    } else if (key == "paidValue") {
      if (!v.is_number_integer()) return fail(key, "expected a whole number of micros");
      k.paidValue = v.get<int64_t>();
    } else {
      return fail(key, "unknown setting");
    }
  }
  return true;
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------

NetworkSettings::NetworkSettings() {
  (*this)[AdKind::Banner].showSeconds = 0;
  (*this)[AdKind::Rewarded].showSeconds = 10;
  (*this)[AdKind::RewardedInterstitial].showSeconds = 10;
  (*this)[AdKind::AppOpen].showSeconds = 4;
}

std::optional<NetworkSettings> NetworkSettings::FromJson(const json& j, std::string* error) {
  if (!j.is_object()) {
    if (error) *error = "ad network settings: expected an object";
    return std::nullopt;
  }
  NetworkSettings s;
  auto fail = [&](const std::string& key, std::string_view what) -> std::optional<NetworkSettings> {
    if (error) *error = fmt::format("ad network settings: \"{}\": {}", key, what);
    return std::nullopt;
  };
  // "all" first, so that a kind's own values win whatever the key order.
  if (j.contains("all"))
    for (auto& k : s.kinds)
      if (!ApplyKind(j["all"], k, "all", error)) return std::nullopt;
  for (auto& [key, v] : j.items()) {
    double d = 0;
    if (key == "all") continue;
    if (auto kind = ParseAdKind(key)) {
      if (!ApplyKind(v, s[*kind], key, error)) return std::nullopt;
    } else if (key == "seed") {
      if (!v.is_number_unsigned()) return fail(key, "expected a whole number, 0 or more");
      s.seed = v.get<uint64_t>();
    } else if (key == "initLatency" || key == "inspectorSeconds") {
      if (!ReadNumber(v, d, true)) return fail(key, "expected seconds, 0 or more");
      (key == "initLatency" ? s.initLatency : s.inspectorSeconds) = d;
    } else if (key == "autoClose") {
      if (!v.is_boolean()) return fail(key, "expected true or false");
      s.autoClose = v.get<bool>();
    } else if (key == "inspectorError" || key == "deviceId") {
      if (!v.is_string()) return fail(key, "expected a text");
      (key == "inspectorError" ? s.inspectorError : s.deviceId) = v.get<std::string>();
    } else {
      return fail(key, "unknown setting");
    }
  }
  return s;
}

std::optional<NetworkSettings> NetworkSettings::LoadFile(const std::filesystem::path& path,
                                                         std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = fmt::format("ad network settings: cannot read {}", path.string());
    return std::nullopt;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = fmt::format("ad network settings: {} is not valid JSON", path.string());
    return std::nullopt;
  }
  std::string why;
  auto s = FromJson(j, &why);
  if (!s && error) *error = fmt::format("{} ({})", why, path.string());
  return s;
}

// ---- network ------------------------------------------------------------------------------

Network::Network(Engine& engine, NetworkSettings settings)
    : engine_(engine),
      settings_(std::move(settings)),
      random_(settings_.seed),
      dispatcher_(std::make_unique<async::Dispatcher>("Ad network")) {
  dispatcher_->Advance(engine_.time().unscaledTime);
  appState_ = os::IsFocused() ? AppState::Foreground : AppState::Background;
  focusListener_ = os::AddFocusListener(
      [this](bool focused) { SetAppState(focused ? AppState::Foreground : AppState::Background); });
  systemId_ = engine_.AddSystem(Stage::Input, "ad network", [this] { Frame(); });
  current_.Enter(this);
}

Network::~Network() {
  current_.Leave();
  os::RemoveFocusListener(focusListener_);
  engine_.RemoveSystem(systemId_);
  dispatcher_.reset();
}

Network* Network::Current() { return CurrentInstance<Network>::Get(); }

void Network::Frame() {
  dispatcher_->Advance(engine_.time().unscaledTime);
  MobileAdsEventExecutor::Update();
}

NetworkSettings Network::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void Network::SetSettings(const NetworkSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  random_ = Random(settings.seed);
}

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
    loads_.push_back({kind, adUnitId, request, dispatcher_->Now()});
    const AdKindSettings& k = settings_[kind];
    latency = k.latency;
    // One draw per load whatever the outcome, so that a change of one kind's
    // settings does not shift the answers of the others.
    const float draw = random_.Value();
    if (adUnitId.empty())
      error = LoadAdError(kInvalidRequest, std::string(kErrorDomain),
                          "Invalid request: the ad unit id is empty.");
    else if (!k.error.empty())
      error = LoadAdError(kInternalError, std::string(kErrorDomain), k.error);
    else
      filled = k.fillRate >= 1 || draw < k.fillRate;
  }
  Post(latency, [answer = std::move(answer), filled, error = std::move(error)] {
    if (answer) answer(filled, error);
  });
}

std::vector<LoadRecord> Network::Loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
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
    if (ad->shown_) {
      failure = Error(kAdReused, "The ad has already been shown.");
    } else if (showing_) {
      failure = Error(kAlreadyShowing, "Another full-screen ad is being shown.");
    } else if (k.showFails) {
      failure = Error(kInternalError, k.showFailMessage);
    } else {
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
  Post(0, [ad, value] {
    if (ad->destroyed()) return;
    ad->OnAdFullScreenContentOpened.Raise();
    ad->OnAdImpressionRecorded.Raise();
    ad->OnAdPaid.Raise(value);
  });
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
    showing_->rewardHandler = nullptr;
    autoClose = settings_.autoClose;
  }
  if (rewardHandler && !ad->destroyed()) rewardHandler(reward);
  if (autoClose) Close(showId, true);
}

bool Network::Close(uint64_t showId, bool raiseNow) {
  std::shared_ptr<FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    if (!showing_ || (showId != 0 && showing_->showId != showId)) return false;
    ad = std::move(showing_->ad);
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
  for (const auto& b : live)
    if (!b->destroyed()) out.push_back(b->state());
  return out;
}

void Network::AfterBannerLoaded(const std::shared_ptr<BannerView>& banner) {
  AdValue value;
  {
    std::lock_guard lock(mutex_);
    const AdKindSettings& k = settings_[AdKind::Banner];
    value = AdValue{AdValue::PrecisionType::Estimated, k.paidValue, k.currencyCode};
  }
  // A banner's impression counts once it is on screen.
  Post(0, [weak = std::weak_ptr<BannerView>(banner), value] {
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
    if (appState_ == state) return;
    appState_ = state;
  }
  Post(0, [state] { AppStateEventNotifier::AppStateChanged().Raise(state); });
}

AppState Network::appState() const {
  std::lock_guard lock(mutex_);
  return appState_;
}

std::optional<ShownAd> CurrentlyShown() {
  Network* n = Network::Current();
  return n ? n->CurrentlyShown() : std::nullopt;
}

bool CloseShownAd() {
  Network* n = Network::Current();
  return n && n->CloseShownAd();
}

}  // namespace solvane::ads
