#include "vr/game_settings.h"

#include "hub/pref_keys.h"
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

namespace {

void Show(const Ref<SceneNode>& node, bool visible) {
  if (SceneNode* n = node.Get()) n->SetActive(visible);
}

bool IsMiniGame(const StartSceneManager& manager) {
  for (const auto& app : manager.MiniAppsList)
    if (app.AppName == manager.currentItem) return true;
  return false;
}

}  // namespace

void GameSettings::Start() {
  SceneNode* managerNode = Engine::Current().Find("StartSceneManager");
  startSceneManager = Ref<class StartSceneManager>(
      managerNode ? managerNode->GetComponent<class StartSceneManager>() : nullptr);
  if (class StartSceneManager* manager = startSceneManager.Get(); manager && IsMiniGame(*manager)) {
    Log::Info("Minigame");
    for (const Ref<SceneNode>* n : {&VRMode, &Gamepad, &GamepadChecking, &Automove, &ShowPointer})
      Show(*n, false);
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
  timer = 0;
  RefreshUI();
  UpdateUI();
}

void GameSettings::RefreshUI() {
  if (minigame) {
    Log::Info("GameSettings Ui not refresh because of minigame");
    return;
  }
  for (const Ref<SceneNode>* n : {&Gamepad, &Automove, &ShowPointer}) Show(*n, false);
  for (const Ref<SceneNode>* n : {&Gamepad, &Automove, &ShowPointer}) Show(*n, true);
}

void GameSettings::UpdateUI() {
  if (minigame) {
    Log::Info("GameSettings Ui not update because of minigame");
    return;
  }
  Prefs* prefs = Engine::Current().prefs();
  const bool vr = prefs && prefs->GetInt(keys::kVRMode, 0) != 0;
  for (const Ref<SceneNode>* n : {&Gamepad, &Automove, &ShowPointer}) Show(*n, vr);
}

void GameSettings::ShowGamepadTesting() {
  SceneNode* n = StartSceneMenu.Get();
  if (auto* menu = n ? n->GetComponent<class StartSceneMenu>() : nullptr) menu->ChangeState("GamepadTest");
}

}  // namespace solvane
