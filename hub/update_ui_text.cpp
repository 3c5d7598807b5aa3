/*
 * Copies the start scene manager's Coins, Diamonds and TimeToNextReward into three labels. Start
 * finds the manager's node by name and keeps a reference to its component; Update then repeats the
 * copy through that reference.
 */
#include "hub/update_ui_text.h"

#include <string>

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/ui/label.h"

namespace solvane {

SOLVANE_REGISTER(UpdateUIText) {
  using M = UpdateUIText;
  t.Field("startSceneManagerObject", &M::startSceneManagerObject);
  t.Field("coinText", &M::coinText);
  t.Field("diamondText", &M::diamondText);
  t.Field("rewardText", &M::rewardText);
  t.Field("startSceneManager", &M::startSceneManager);
  t.Method("UpdateUI", &M::UpdateUI);
}

void UpdateUIText::Start() {
  SceneNode* found = Engine::Current().Find("StartSceneManager");
  startSceneManagerObject = Ref<SceneNode>(found);
  if (found)
    startSceneManager = found->GetComponent<solvane::StartSceneManager>();
  else
    Log::Error("StartSceneManager object is not assigned!");
  // Fills the labels at once instead of leaving their scene text until the first Update.
  UpdateUI();
}

void UpdateUIText::Update() { UpdateUI(); }

void UpdateUIText::UpdateUI() {
  const solvane::StartSceneManager* manager = startSceneManager.Get();
  // Without a manager the labels keep their text; the lookup by name happens in Start only.
  if (!manager) return;
  ui::SetText(coinText, std::to_string(manager->Coins));
  ui::SetText(diamondText, std::to_string(manager->Diamonds));
  ui::SetText(rewardText, manager->TimeToNextReward);
}

}  // namespace solvane
