#include "platform/ads/banner_view.h"

#include "platform/core/log.h"

namespace solvane::ads {

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
  std::shared_ptr<BannerView> banner(new BannerView(std::move(adUnitId), size, position));
  if (Network* n = Network::Current()) n->Track(banner);
  return banner;
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position) {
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
  std::weak_ptr<BannerView> weak = weak_from_this();
  n->Load(AdKind::Banner, state_.adUnitId, request, [weak, n](bool filled, std::optional<LoadAdError> error) {
    auto self = weak.lock();
    if (!self || self->destroyed()) return;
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

}  // namespace solvane::ads
