#pragma once
// Leads the player to the nearest coin: a line from a point in front of the
// camera to the coin and a label with the distance to it in metres.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/engine.h"

namespace solvane {

class Camera;
class CoinUIUpdater;
class LineRenderer;
namespace ui {
class Text;
class RichLabel;
}  // namespace ui

// The distance label's text: two decimals in the running culture, then " m".
std::string DistanceText(float distance);

// What the distance label says once no coin is left, in place of a stale
// distance to the last coin.
inline constexpr const char* kHuntDoneText = "All coins found!\nBack returns to the hub";

class NavigationArrow : public Behaviour {
  SOLVANE_COMPONENT(NavigationArrow, Behaviour)

 public:
  Ref<Camera> mainCamera;
  Ref<SceneNode> arrowStamp;
  Ref<SceneNode> arrowInstance;
  float distanceFromCamera = 2.0f;
  float verticalOffset = 0.0f;
  std::vector<Ref<SceneNode>> coinsObjects;
  Ref<SceneNode> currentTarget;
  float currentTargetDistance = 0.0f;
  float switchTargetThreshold = 1.0f;
  Ref<CoinUIUpdater> CoinsValueFromPrefs;
  Ref<LineRenderer> lineRenderer;
  Ref<ui::RichLabel> distanceRichText;
  Ref<ui::Text> distanceText;

  void Start() override;
  void Update() override;

  void Initialize();
  void FindCoins();
  // The nearest coin's node (the first of equals), or null.
  SceneNode* GetClosestCoin() const;
  void UpdateArrowDirection();
  void UpdateLineRenderer();
  void UpdateDistanceText();
  void RemoveCoinFromList(SceneNode* coin);
  // No coin left: the guide line goes and the label says the hunt is done.
  void ShowHuntDone();

 private:
  bool coinLeft_ = true;  // the last search found a coin
  bool done_ = false;
  glm::vec3 EyePosition() const;
  float DistanceToCamera(const SceneNode& n) const;
  SceneNode* ClosestCoin(float& distance) const;
};

}  // namespace solvane
