/*
 * Shows or hides the panel's switches according to the stored VR mode. Start, OnEnable and a timer
 * in Update all run RefreshUI and then UpdateUI, in that order, since the first leaves the nodes
 * active and the second decides whether they stay so. On a mini-game's launch screen Start hides
 * the switches and sets minigame, which makes both methods return early from then on.
 */
#include "vr/game_settings.h"

#include "game/pref_keys.h"
#include "hub/app_catalogue.h"
#include "hub/interstitial_loader.h"
#include "hub/start_scene_manager.h"
#include "hub/start_scene_menu.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace solvane {

SOLVANE_REGISTER(GameSettings) {
  using G = GameSettings;
  t.Field("StartSceneMenu", &G::StartSceneMenu);
  t.Field("VRMode", &G::VRMode);
  t.Field("Gamepad", &G::Gamepad);
  t.Field("GamepadChecking", &G::GamepadChecking);
  t.Field("Automove", &G::Automove);
  t.Field("ShowPointer", &G::ShowPointer);
  t.Field("minigame", &G::minigame);
  t.Field("timer", &G::timer);
  t.Field("checkInterval", &G::checkInterval);
  t.Method("RefreshUI", &G::RefreshUI);
  t.Method("UpdateUI", &G::UpdateUI);
  t.Method("ShowGamepadTesting", &G::ShowGamepadTesting);
}

// All three must hold: a manager, a mini-game as its current item, and a node within the launch
// screen's own panel. A missing manager, screen or panel gives false.
bool OnMiniGameLaunchScreen(const SceneNode& node, const StartSceneManager* manager) {
  if (!manager || !IsMiniGame(manager->MiniAppsList, manager->currentItem)) return false;
  const InterstitialLoader* screen = manager->InterstitialLoader.Get();
  const SceneNode* panel = screen ? screen->GameSettings.Get() : nullptr;
  return panel && node.transform().IsChildOf(panel->transform());
}

void GameSettings::Start() {
  startSceneManager = FindStartSceneManager();
  // The card of a mini-game sets the chosen app as soon as it opens, so the
  // chosen app alone would also strip the main view's panel of a player who
  // only looked at one.
  if (OnMiniGameLaunchScreen(node(), startSceneManager.Get())) {
    Log::Info("Minigame");
    for (const Ref<SceneNode>* n : {&VRMode, &Gamepad, &GamepadChecking, &Automove, &ShowPointer})
      SetActive(*n, false);
    // Without this flag the two calls below, and each later timer tick, could show the hidden
    // switches again.
    minigame = true;
  }
  RefreshUI();
  UpdateUI();
}

void GameSettings::OnEnable() {
  RefreshUI();
  UpdateUI();
}

void GameSettings::Update() {
  timer += Time().deltaTime;
  if (timer < checkInterval) return;
  // Drops the overshoot instead of carrying it over: with an interval of 0.1 and frames of 0.04
  // seconds, the refresh comes every 0.12.
  timer = 0;
  RefreshUI();
  UpdateUI();
}

void GameSettings::RefreshUI() {
  if (minigame) {
    Log::Info("GameSettings Ui not refresh because of minigame");
    return;
  }
  // Switches the nodes off and on again even if they were already active. They end up active
  // whatever the VR mode, so UpdateUI must follow.
  for (const Ref<SceneNode>* n : {&Gamepad, &Automove, &ShowPointer}) SetActive(*n, false);
  for (const Ref<SceneNode>* n : {&Gamepad, &Automove, &ShowPointer}) SetActive(*n, true);
}

void GameSettings::UpdateUI() {
  if (minigame) {
    Log::Info("GameSettings Ui not update because of minigame");
    return;
  }
  Prefs* prefs = Engine::Current().prefs();
  // A missing key or store counts as off here, while PlaceVRMode takes it as on.
  const bool vr = prefs && prefs->GetInt(keys::kVRMode, 0) != 0;
  for (const Ref<SceneNode>* n : {&Gamepad, &Automove, &ShowPointer}) SetActive(*n, vr);
}

void GameSettings::ShowGamepadTesting() {
  if (auto* menu = StartSceneMenu.Get()) menu->ChangeState("GamepadTest");
}

}  // namespace solvane
