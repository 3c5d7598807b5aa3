/*
 * Runs the waiting screen between choosing an app and loading it. Showing the screen starts a
 * timed wait, which ends by an answer (RemoveLoader, TakeLoadedAd or StartCountdown) or by the
 * timeout; apart from a taken ad, each of these leads to UpdateUI, which swaps the waiting parts
 * for the ready ones. The flags answered_ and timedOut_ are not reset here and decide which side
 * came first: a late ad is refused, and a late timer does nothing.
 */
#include "hub/interstitial_loader.h"

#include <string>

#include "hub/app_catalogue.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/ui/label.h"

namespace solvane {

SOLVANE_REGISTER(InterstitialLoader) {
  using L = InterstitialLoader;
  t.Field("GameSettings", &L::GameSettings);
  t.Field("NextButton", &L::NextButton);
  t.Field("LoadingImg", &L::LoadingImg);
  t.Field("LoadingText", &L::LoadingText);
  t.Field("Title", &L::Title);
  t.Field("MiniGameNote", &L::MiniGameNote);
  t.Field("answerTimeout", &L::answerTimeout);
  t.Method("RemoveLoader", &L::RemoveLoader);
  t.Method("UpdateUI", &L::UpdateUI);
  t.Method("StartCountdown", &L::StartCountdown);
}

SOLVANE_REGISTER(Loader) { t.Field("Debuger", &Loader::Debuger); }

void InterstitialLoader::OnEnable() {
  ui::SetText(Title, AppTitle());
  // The wait runs while the screen is shown (a routine stops with its node).
  if (!answered_ && !timedOut_) StartRoutine(WaitForAnswer());
}

std::string InterstitialLoader::AppTitle() const {
  const auto* manager = ComponentOn<StartSceneManager>(Engine::Current().Find("StartSceneManager"));
  if (!manager) return {};
  const auto title = manager->CheckAppDetails(manager->currentItem, "AppTitle");
  const std::string* text = title ? std::get_if<std::string>(&*title) : nullptr;
  return text && !text->empty() ? *text : manager->currentItem;
}

bool InterstitialLoader::LaunchingMiniGame() const {
  const auto* manager = ComponentOn<StartSceneManager>(Engine::Current().Find("StartSceneManager"));
  return manager && IsMiniGame(manager->MiniAppsList, manager->currentItem);
}

Routine InterstitialLoader::WaitForAnswer() {
  co_await Seconds(answerTimeout);
  // An answer does not cancel the timer, so it checks on waking whether it is still needed.
  if (answered_ || timedOut_) co_return;
  timedOut_ = true;
  Log::Warning("InterstitialLoader: no answer from the ad network in {} s, going on without an ad",
               answerTimeout);
  UpdateUI();
}

void InterstitialLoader::RemoveLoader() {
  // Set at once rather than with the delayed UpdateUI, so a timer ending within that second stays
  // quiet.
  answered_ = true;
  // The ad is over (or there was none): no more "Loading ad..." in the second
  // before the next control shows.
  if (!isCountdownStarted)
    ui::SetText(ComponentOn<ui::Label>(LoadingText), "Getting " + AppTitle() + " ready...");
  Invoke("UpdateUI", 1.0f);
}

bool InterstitialLoader::TakeLoadedAd() {
  if (timedOut_) return false;
  // Ends the timed wait, so the timeout does not turn the screen ready while the ad is showing.
  answered_ = true;
  return true;
}

void InterstitialLoader::UpdateUI() {
  SetActive(LoadingImg, false);
  SetActive(LoadingText, false);
  SetActive(NextButton, true);
  SetActive(GameSettings, true);
  const bool miniGame = LaunchingMiniGame();
  if (miniGame)
    ui::SetText(ComponentOn<ui::Label>(MiniGameNote),
                AppTitle() + " brings its own controls. Press Next to play.");
  SetActive(MiniGameNote, miniGame);
}

void InterstitialLoader::StartCountdown() {
  // Only a screen on show waits for a release.
  if (isCountdownStarted || !isActiveAndEnabled()) return;
  isCountdownStarted = true;
  // Keeps the answer timer from turning the screen ready in the middle of the count.
  answered_ = true;
  Log::Info("InterstitialLoader: no release from the ad, counting down");
  countdownRoutine = StartRoutine(Countdown());
}

Routine InterstitialLoader::Countdown() {
  const Ref<ui::Label> label = ComponentOn<ui::Label>(LoadingText);
  // Shows 5, 4, 3, 2, 1 for a second each; UpdateUI follows about five seconds after the start,
  // and 0 is not shown.
  for (int counter = 5; counter > 0; --counter) {
    ui::SetText(label, std::to_string(counter));
    co_await Seconds(1);
  }
  UpdateUI();
}

void Loader::Start() { SetActive(Debuger, false); }

}  // namespace solvane
