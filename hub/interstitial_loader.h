#pragma once
// The interstitial screen in front of a mini-app launch: it waits while the ad
// runs and offers the next control and the settings panel once released. Its
// title names the app being launched, and the waiting text says what the
// screen waits for, so it never shows an empty box.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

namespace ui {
class Label;
}

class InterstitialLoader : public Behaviour {
  SOLVANE_COMPONENT(InterstitialLoader, Behaviour)

  Ref<SceneNode> GameSettings;
  Ref<SceneNode> NextButton;
  Ref<SceneNode> LoadingImg;
  Ref<SceneNode> LoadingText;
  // The label that names the app being launched.
  Ref<ui::Label> Title;
  // Shown in the ready look for a mini-game, whose settings panel keeps none
  // of its switches: what the screen offers instead.
  Ref<SceneNode> MiniGameNote;
  bool isCountdownStarted = false;
  RoutineHandle countdownRoutine;
  // Seconds the shown screen waits for the ad network's answer to the request
  // before it goes on without an ad, so no answer, however late, holds the
  // launch up.
  float answerTimeout = 5;

  void OnEnable() override;

  // Released by the start scene manager: the ready look follows one second later.
  void RemoveLoader();
  // Waiting look to ready look; running it again changes nothing.
  void UpdateUI();
  // The fall-back when no release will come (the ad could not be shown): the
  // waiting text counts down five seconds, then the screen is ready. Once only.
  void StartCountdown();
  // The requested interstitial has loaded. True when the screen still waits for
  // it; false once the screen has gone on without it, so it is not shown.
  bool TakeLoadedAd();
  // The screen stopped waiting for the network's answer and turned ready.
  bool timedOut() const { return timedOut_; }

 private:
  // The chosen app's title from the catalogue (its name when it has none).
  std::string AppTitle() const;
  bool LaunchingMiniGame() const;
  Routine Countdown();
  Routine WaitForAnswer();
  bool answered_ = false;
  bool timedOut_ = false;
};

// Hides the `Debuger` object on its start.
class Loader : public Behaviour {
  SOLVANE_COMPONENT(Loader, Behaviour)

  Ref<SceneNode> Debuger;

  void Start() override;
};

}  // namespace solvane
