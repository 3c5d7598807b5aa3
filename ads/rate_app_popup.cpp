/*
 * Counts starts in the preferences and shows the popup when the count matches one of two
 * thresholds. Start sets appOpensCount_, which RatePopClose compares with the second threshold and
 * both button handlers put in their event names. The stored keys carry the state from one start to
 * the next.
 */
#include "ads/rate_app_popup.h"

#include <limits>
#include <string>

#include "ads/store_page.h"
#include "game/pref_keys.h"
#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "platform/os/application.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/notice_line.h"

namespace solvane {

SOLVANE_REGISTER(RateAppPopup) {
  t.Field("popup", &RateAppPopup::popup);
  t.Field("showPopupFirstTime", &RateAppPopup::showPopupFirstTime);
  t.Field("showPopupSecondTime", &RateAppPopup::showPopupSecondTime);
  t.Method("ShowPopup", &RateAppPopup::ShowPopup);
  t.Method("RatePopClose", &RateAppPopup::RatePopClose);
  t.Method("RatePopOk", &RateAppPopup::RatePopOk);
}

void RateAppPopup::Start() {
  Prefs& prefs = *Engine::Current().prefs();
  // Once rated, starts are no longer counted and appOpensCount_ stays 0.
  if (prefs.GetInt(keys::kRated, 0) == 1) return;
  // The stored count is the game's own; a value at the int limit stays there.
  int stored = prefs.GetInt(keys::kAppOpensCount, 0);
  int count = stored == std::numeric_limits<int>::max() ? stored : stored + 1;
  appOpensCount_ = count;
  prefs.SetInt(keys::kAppOpensCount, count);
  Log::Info("Otworzono aplikację po raz: {}", count);
  if (count == showPopupFirstTime ||
      (count == showPopupSecondTime && prefs.GetInt(keys::kPopupClosed, 0) == 1)) {
    ShowPopup();
    analytics::LogEvent("total_app_open_" + std::to_string(count));
  }
}

void RateAppPopup::ShowPopup() {
  SetActive(popup, true);
}

void RateAppPopup::RatePopClose() {
  SceneNode* p = popup.Get();
  if (!p) return;
  p->SetActive(false);
  analytics::LogEvent("rate_popup_close_" + std::to_string(appOpensCount_));
  Prefs& prefs = *Engine::Current().prefs();
  // With the defaults, closing at 5 stores the closed flag, which lets Start show the popup at 10.
  // Closing at 10 clears the count and the flag, so the next start counts as 1 and the cycle
  // repeats.
  if (appOpensCount_ != showPopupSecondTime) {
    prefs.SetInt(keys::kPopupClosed, 1);
  } else {
    prefs.SetInt(keys::kAppOpensCount, 0);
    prefs.SetInt(keys::kPopupClosed, 0);
  }
}

void RateAppPopup::RatePopOk() {
  // "Rated" ends the prompt for good, so it is stored only once the store page
  // is on its way to the player.
  if (ui::OpenPageOrSayWhy(StoreDetailsAddress(os::identifier())))
    Engine::Current().prefs()->SetInt(keys::kRated, 1);
  else
    Log::Error("RateAppPopup: the store page could not be opened; \"Rated\" is not stored");
  // Logged, and the popup hidden, whether or not the page opened.
  analytics::LogEvent("rate_pop_ok_" + std::to_string(appOpensCount_));
  SetActive(popup, false);
}

}  // namespace solvane
