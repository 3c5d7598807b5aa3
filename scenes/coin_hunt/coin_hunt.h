#pragma once
// The coin hunt: the level manager picks the rig, places the coins on the
// terrain a few seconds after the start and returns to the hub; each coin
// counts itself into the stored balance when the player touches it; the
// label shows that balance.

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/event_wiring.h"

namespace solvane {

class Terrain;
namespace ui {
class Text;
class RichLabel;
}  // namespace ui

// Coins are named this followed by their number from 1; the arrow finds them so.
inline constexpr std::string_view kCoinNamePrefix = "CoinToCollect";
// "CoinToCollect" followed by one or more decimal digits and nothing else.
bool IsCoinName(std::string_view name);

class LevelSceneManager : public Behaviour {
  SOLVANE_COMPONENT(LevelSceneManager, Behaviour)

 public:
  Ref<SceneNode> VRSetup;
  Ref<SceneNode> MobileSetup;
  Ref<SceneNode> coinStamp;
  Ref<Terrain> terrain;
  int numberOfCoins = 20;
  int coinCounter = 0;
  float coinHeightAboveGround = 0.3f;
  float initializationDelay = 5.0f;
  Ref<SceneNode> navigationArrowStamp;
  Ref<SceneNode> coinsParent;

  void Start() override;
  void LoadStartScene();
  Routine InitializeCoinsParentAndPlaceCoins();
  void PlaceRandomCoin();

 private:
  Random random_;
};

class CoinCollectible : public Behaviour {
  SOLVANE_COMPONENT(CoinCollectible, Behaviour)

 public:
  // Raised once per collected coin, after the balance grew and before the coin goes.
  Event OnCoinCollected;

  void OnTriggerEnter(Collider& other) override;
  void CollectCoin();

 private:
  bool collected_ = false;  // a second touch in the same step must not count again
};

// Shows the stored balance: read on start and when shown, and again whenever
// the store holds another value than the one shown, so that a coin counted
// with nobody listening (one the player stood on when the coins appeared,
// before the arrow subscribed) still shows.
class CoinUIUpdater : public Behaviour {
  SOLVANE_COMPONENT(CoinUIUpdater, Behaviour)

 public:
  Ref<ui::Text> coinText;
  Ref<ui::RichLabel> coinRichText;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void UpdateCoinValue();

 private:
  int shown_ = 0;
  bool started_ = false;
};

}  // namespace solvane
