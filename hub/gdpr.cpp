/*
 * Prepares the preference store when the screen starts, then switches the menu to its main view
 * and refreshes the manager's balances and reward panels. The store is written first, because the
 * balances handed to the manager are read back from it. A missing menu or manager is logged and
 * the remaining steps still run.
 */
#include "hub/gdpr.h"

#include "game/wallet.h"
#include "game/pref_keys.h"
#include "hub/start_scene_manager.h"
#include "hub/start_scene_menu.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/notice_line.h"

namespace solvane {

SOLVANE_REGISTER(Gdpr) {
  t.Field("StartSceneManager", &Gdpr::StartSceneManager);
  t.Method("OpenURL", &Gdpr::OpenURL);
}

void Gdpr::Start() {
  Prefs& prefs = *Engine::Current().prefs();
  // The three free items are unlocked again on every start.
  prefs.SetInt("AutumnDemo1enabled", 1);
  prefs.SetInt("AutumnDemo2enabled", 1);
  prefs.SetInt("MedievalEnv4enabled", 1);
  Wallet wallet(prefs);
  // A balance already stored, even 0, is left alone.
  wallet.SeedIfMissing(Currency::Coins, 4);
  wallet.SeedIfMissing(Currency::Diamonds, 0);

  StartSceneManager = FindStartSceneManager();
  SceneNode* parent = node().parent();
  auto* menu = ComponentOn<StartSceneMenu>(parent);
  if (menu) menu->ChangeState("MainView");
  else Log::Error("Gdpr: no StartSceneMenu on the parent of '{}'", node().name());
  if (auto* manager = StartSceneManager.Get()) {
    // The balances were read before the seeding when the manager started first.
    manager->Coins = wallet.Balance(Currency::Coins);
    manager->Diamonds = wallet.Balance(Currency::Diamonds);
    // Comes after the two balances are set, since it writes them to the labels.
    manager->initRewards();
  } else {
    Log::Error("Gdpr: no StartSceneManager in the scene");
  }

  // Defaults are written only for missing keys, so a setting the player changed survives a
  // restart.
  if (!prefs.HasKey(keys::kGamepad)) prefs.SetInt(keys::kGamepad, 0);
  if (!prefs.HasKey(keys::kAutomove)) prefs.SetInt(keys::kAutomove, 0);
  if (!prefs.HasKey(keys::kShowpointer)) prefs.SetInt(keys::kShowpointer, 1);
}

void Gdpr::OpenURL(const std::string& url) { ui::OpenPageOrSayWhy(url); }

}  // namespace solvane
