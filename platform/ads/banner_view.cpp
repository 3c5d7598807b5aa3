/*
 * Keeps a banner's state and handlers, and works out where a banner lies on the screen. A new
 * banner registers with the current network, which reads its state by copy. Loading goes through
 * that network too, and its answer updates the state before the handlers hear of it. The banner's
 * own mutex guards the state and the destroyed flag; events are raised and cleared outside it.
 */
#include "platform/ads/banner_view.h"

#include <algorithm>
#include <atomic>

#include "platform/core/log.h"

namespace solvane::ads {

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
  std::shared_ptr<BannerView> banner(new BannerView(std::move(adUnitId), size, position));
  // Without a network the banner is still made, but it is not tracked, so Network::Banners() will
  // not list it.
  if (Network* n = Network::Current()) n->Track(banner);
  return banner;
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position) {
  // Atomic, so banners created on different threads still get different ids; the first id is 1.
  static std::atomic<uint64_t> nextId{1};
  state_.id = nextId++;
  state_.adUnitId = std::move(adUnitId);
  state_.size = size;
  state_.position = position;
}

void BannerView::LoadAd(const AdRequest& request) {
  Network* n = Network::Current();
  if (!n) {
    Log::Error("Ads: banner load ignored: no ad network is running");
    return;
  }
  if (destroyed()) {
    Log::Warning("Ads: a destroyed banner cannot load an ad");
    return;
  }
  // Weak, so that a pending load does not keep alive a banner its owner has let go.
  std::weak_ptr<BannerView> weak = weak_from_this();
  n->Load(AdKind::Banner, state_.adUnitId, request, [weak, n](bool filled, std::optional<LoadAdError> error) {
    auto self = weak.lock();
    if (!self || self->destroyed()) return;
    // A request with no ad and no error becomes a kNoFill error here, so banner handlers hear
    // either a load or a failure.
    if (!error && !filled) error = LoadAdError(kNoFill, std::string(kErrorDomain), "No fill.");
    if (error) {
      self->SetLoaded(false, false);
      self->OnBannerAdLoadFailed.Raise(*error);
      return;
    }
    self->SetLoaded(true, n->IsTestDevice());
    self->OnBannerAdLoaded.Raise();
    n->AfterBannerLoaded(self);
  });
}

void BannerView::Show() {
  std::lock_guard lock(mutex_);
  state_.visible = true;
}

void BannerView::Hide() {
  std::lock_guard lock(mutex_);
  state_.visible = false;
}

void BannerView::Destroy() {
  {
    std::lock_guard lock(mutex_);
    destroyed_ = true;
    state_.visible = false;
  }
  OnBannerAdLoaded.Clear();
  OnBannerAdLoadFailed.Clear();
  OnAdPaid.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
}

bool BannerView::destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

BannerState BannerView::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void BannerView::SetLoaded(bool loaded, bool testAd) {
  std::lock_guard lock(mutex_);
  state_.loaded = loaded;
  state_.testAd = testAd;
}

ScreenRect BannerScreenRect(AdSize size, AdPosition position, float width, float height) {
  // A phone's short side is about 360 density-independent pixels; a banner
  // wider than that is scaled down to the screen's width.
  const float scale =
      std::max(0.0f, std::min(std::min(width, height) / 360.0f, width / float(std::max(1, size.width))));
  // On a 1080 x 1920 screen a 320 x 50 banner gets scale min(3, 3.375) = 3, so 960 x 150 with
  // centreX 60. A 728 x 90 one is held to 1080 / 728, about 1.48, and fills the width.
  const float w = float(size.width) * scale, h = float(size.height) * scale;
  const float left = 0, centreX = (width - w) * 0.5f, right = width - w;
  const float top = 0, centreY = (height - h) * 0.5f, bottom = height - h;
  switch (position) {
    case AdPosition::Top:
      return {centreX, top, w, h};
    case AdPosition::Bottom:
      return {centreX, bottom, w, h};
    case AdPosition::TopLeft:
      return {left, top, w, h};
    case AdPosition::TopRight:
      return {right, top, w, h};
    case AdPosition::BottomLeft:
      return {left, bottom, w, h};
    case AdPosition::BottomRight:
      return {right, bottom, w, h};
    case AdPosition::Center:
      break;
  }
  return {centreX, centreY, w, h};
}

}  // namespace solvane::ads
