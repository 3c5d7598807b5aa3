#pragma once
// The interstitial screen in front of a mini-app launch: it waits while the ad
// runs and offers the next control and the settings panel once released.

#include "platform/scene/engine.h"

namespace solvane {

class InterstitialLoader : public Behaviour {
  SOLVANE_COMPONENT(InterstitialLoader, Behaviour)

  Ref<SceneNode> GameSettings;
  Ref<SceneNode> NextButton;
  Ref<SceneNode> LoadingImg;
  Ref<SceneNode> LoadingText;
  bool isCountdownStarted = false;
  RoutineHandle countdownRoutine;

  // Released by the start scene manager: the ready look follows one second later.
  void RemoveLoader();
  // Waiting look to ready look; running it again changes nothing.
  void UpdateUI();
  // The fall-back when no release will come (the ad could not be shown): the
  // waiting text counts down five seconds, then the screen is ready. Once only.
  void StartCountdown();

 private:
  Routine Countdown();
};

// Hides the `Debuger` object on its start.
class Loader : public Behaviour {
  SOLVANE_COMPONENT(Loader, Behaviour)

  Ref<SceneNode> Debuger;

  void Start() override;
};

}  // namespace solvane
