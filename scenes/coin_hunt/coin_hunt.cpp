/*
 * Runs the coin hunt from setup to the balance label. The level manager's Start chooses the rig
 * and, in mode 0, starts a routine that waits, places the coins and then creates the arrow. A coin
 * touched by the player adds to the wallet, raises its event and destroys itself, in that order.
 * The label does not depend on that event: it compares the stored balance with the shown one in
 * each Update. Coins and arrow are tied together by the coin names, so the naming and IsCoinName
 * have to change together.
 */
#include "scenes/coin_hunt/coin_hunt.h"

#include <algorithm>

#include "game/wallet.h"
#include "game/pref_keys.h"
#include "platform/core/culture.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_settings.h"
#include "platform/render/terrain.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"

namespace solvane {

SOLVANE_REGISTER(LevelSceneManager) {
  t.Field("VRSetup", &LevelSceneManager::VRSetup);
  t.Field("MobileSetup", &LevelSceneManager::MobileSetup);
  t.Field("coinStamp", &LevelSceneManager::coinStamp);
  t.Field("terrain", &LevelSceneManager::terrain);
  t.Field("numberOfCoins", &LevelSceneManager::numberOfCoins);
  t.Field("coinCounter", &LevelSceneManager::coinCounter);
  t.Field("coinHeightAboveGround", &LevelSceneManager::coinHeightAboveGround);
  t.Field("initializationDelay", &LevelSceneManager::initializationDelay);
  t.Field("navigationArrowStamp", &LevelSceneManager::navigationArrowStamp);
  t.Field("coinsParent", &LevelSceneManager::coinsParent);
  t.Method("LoadStartScene", &LevelSceneManager::LoadStartScene);
}

SOLVANE_REGISTER(CoinCollectible) { t.Field("OnCoinCollected", &CoinCollectible::OnCoinCollected); }

SOLVANE_REGISTER(CoinUIUpdater) {
  t.Field("coinText", &CoinUIUpdater::coinText);
  t.Field("coinRichText", &CoinUIUpdater::coinRichText);
  t.Method("UpdateCoinValue", &CoinUIUpdater::UpdateCoinValue);
}

bool IsCoinName(std::string_view name) {
  // The size test is needed because all_of is true for an empty range: the bare prefix would
  // otherwise pass. "CoinToCollect12" passes, "CoinToCollect1a" does not.
  if (!name.starts_with(kCoinNamePrefix) || name.size() == kCoinNamePrefix.size()) return false;
  name.remove_prefix(kCoinNamePrefix.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- LevelSceneManager ----------------------------------------------------------

void LevelSceneManager::Start() {
  RenderSettings::Current().fog = false;
  Log::Info("Safety turn off fog on start");

  // A terrain that is already assigned wins over the search by name. A failed search is just
  // logged and Start goes on; the coin routine tests the terrain again after its delay.
  if (!terrain) {
    if (SceneNode* found = Engine::Current().Find("Terrain")) {
      terrain = found->GetComponent<Terrain>();
      if (!terrain)
        Log::Error("Obiekt 'Terrain' istnieje, ale nie ma komponentu Terrain!");
      else
        Log::Info("Automatycznie przypisano obiekt 'Terrain' do zmiennej.");
    } else {
      Log::Error("Nie znaleziono obiektu o nazwie 'Terrain' na scenie!");
    }
  }

  // With nothing stored the mode reads as 0, which selects the mobile rig.
  const int vrMode = Engine::Current().prefs()->GetInt(keys::kVRMode, 0);
  if (vrMode == 0) {
    SetActive(VRSetup, false);
    SetActive(MobileSetup, true);
    Log::Info("Aktywowano MobileSetup, dezaktywowano VRSetup.");
    StartRoutine(InitializeCoinsParentAndPlaceCoins());
  } else if (vrMode == 1) {
    SetActive(VRSetup, true);
    SetActive(MobileSetup, false);
    Log::Info("Aktywowano VRSetup, dezaktywowano MobileSetup.");
  } else {
    Log::Error("Nieprawidłowa wartość VRMode w SavedPrefs!");
  }
}

void LevelSceneManager::LoadStartScene() { SceneManager::Get().LoadScene("Start"); }

Routine LevelSceneManager::InitializeCoinsParentAndPlaceCoins() {
  co_await Seconds(initializationDelay);
  // Heights come from the terrain: without one there is nowhere to put a coin.
  if (!terrain) {
    Log::Warning(
        "LevelSceneManager: no terrain in the scene, so no coins and no navigation arrow are placed");
    co_return;
  }
  Engine& engine = Engine::Current();
  coinsParent = engine.CreateNode("COINS", node().scene());
  // This counts attempts: a refused copy is not tried again, so fewer coins than numberOfCoins may
  // appear.
  for (int i = 0; i < numberOfCoins; ++i) PlaceRandomCoin();
  // Comes after the loop because NavigationArrow collects the coins once, in its Start; coins
  // placed later would be missing from its list.
  if (SceneNode* arrow = navigationArrowStamp.Get())
    engine.Instantiate(*arrow, arrow->transform().position(), arrow->transform().rotation());
}

void LevelSceneManager::PlaceRandomCoin() {
  Terrain* ground = terrain.Get();
  SceneNode* stamp = coinStamp.Get();
  if (!ground || !stamp) return;
  const glm::vec3 size = ground->size;
  const float x = random_.Range(0.0f, size.x);
  const float z = random_.Range(0.0f, size.z);
  // The ground height is sampled at the drawn point, so coins follow the relief: at height 12 with
  // the default 0.3 the coin sits at 12.3.
  const float h = ground->SampleHeight(glm::vec3(x, 0, z));
  const float y = h + coinHeightAboveGround;
  SceneNode* coin = Engine::Current().Instantiate(*stamp, glm::vec3(x, y, z), glm::quat(1, 0, 0, 0));
  if (!coin) return;  // the engine refused the copy (too many this frame) and said so
  // Counted after the copy has succeeded, so the numbers have no gaps: if the third copy is
  // refused, the next coin made is still number 3.
  ++coinCounter;
  coin->SetName(std::string(kCoinNamePrefix) + std::to_string(coinCounter));
  if (SceneNode* parent = coinsParent.Get()) coin->SetParent(parent, true);
  const Culture& culture = Culture::Current();
  Log::Info("Dodano monete {} na pozycji: X={}, Y={}, Z={}", coin->name(), culture.FormatShortest(x),
            culture.FormatShortest(y), culture.FormatShortest(z));
}

// ---- CoinCollectible ------------------------------------------------------------------

void CoinCollectible::OnTriggerEnter(Collider& other) {
  Log::Info("Collided with {}", other.node().name());
  if (!other.node().CompareTag("Player") || collected_) return;
  // Set before anything else happens, so that a further touch arriving before the node is gone
  // stops at the test above.
  collected_ = true;
  CollectCoin();
  // The wallet has to grow first, since the arrow's listener refreshes the balance label at once.
  // The destruction comes last, so that listener can still find this node in its list.
  OnCoinCollected.Invoke();
  Log::Info("Coin collected event triggered.");
  Engine::Current().Destroy(node());
}

void CoinCollectible::CollectCoin() { Wallet::Current().Add(Currency::Coins, 1); }

// ---- CoinUIUpdater ---------------------------------------------------------------------

void CoinUIUpdater::OnEnable() {
  // Before Start the label components have not been looked up yet; Start makes the first update
  // itself.
  if (started_) UpdateCoinValue();
}

void CoinUIUpdater::Start() {
  coinText = GetComponent<ui::Text>();
  coinRichText = GetComponent<ui::RichLabel>();
  started_ = true;
  // Called unconditionally because shown_ begins at 0: with a stored balance of 0, Update would
  // see no difference and "Coins: 0" would not be written.
  UpdateCoinValue();
}

void CoinUIUpdater::Update() {
  // The text is rebuilt on a change alone; an unchanged balance costs one lookup per frame.
  if (Engine::Current().prefs()->GetInt(keys::kCoins, 0) != shown_) UpdateCoinValue();
}

void CoinUIUpdater::UpdateCoinValue() {
  shown_ = Engine::Current().prefs()->GetInt(keys::kCoins, 0);
  const std::string s = "Coins: " + std::to_string(shown_);
  // With both components present the plain text is written and the rich label is left alone.
  if (ui::Text* t = coinText.Get())
    t->text = s;
  else if (ui::RichLabel* r = coinRichText.Get())
    r->text = s;
}

}  // namespace solvane
