/*
 * Guides the player by picking a nearby coin, drawing a line to it and showing its distance. Start
 * secures a line renderer, then Initialize creates the hidden arrow node, lists the coins and
 * subscribes to their events. Update searches the list, and the line and label steps that follow
 * use the target it stored. A collected coin leaves the list through its event, and an empty
 * search ends the hunt. The list is built once, so the coins must exist before this Start runs.
 */
#include "scenes/coin_hunt/navigation_arrow.h"

#include <algorithm>
#include <limits>

#include "platform/core/culture.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"
#include "scenes/coin_hunt/coin_hunt.h"

namespace solvane {

SOLVANE_REGISTER(NavigationArrow) {
  t.Field("mainCamera", &NavigationArrow::mainCamera);
  t.Field("arrowStamp", &NavigationArrow::arrowStamp);
  t.Field("arrowInstance", &NavigationArrow::arrowInstance);
  t.Field("distanceFromCamera", &NavigationArrow::distanceFromCamera);
  t.Field("verticalOffset", &NavigationArrow::verticalOffset);
  t.Field("currentTarget", &NavigationArrow::currentTarget);
  t.Field("currentTargetDistance", &NavigationArrow::currentTargetDistance);
  t.Field("switchTargetThreshold", &NavigationArrow::switchTargetThreshold);
  t.Field("CoinsValueFromPrefs", &NavigationArrow::CoinsValueFromPrefs);
  t.Field("lineRenderer", &NavigationArrow::lineRenderer);
  t.Field("distanceRichText", &NavigationArrow::distanceRichText);
  t.Field("distanceText", &NavigationArrow::distanceText);
}

// 3.14159 becomes "3.14 m", or "3,14 m" in a culture with a decimal comma.
std::string DistanceText(float distance) { return Culture::Current().FormatFixed(distance, 2) + " m"; }

void NavigationArrow::Start() {
  lineRenderer = GetComponent<LineRenderer>();
  // An existing renderer keeps its own widths; the values below apply to one created here.
  if (!lineRenderer) {
    auto* line = node().AddComponent<LineRenderer>();
    line->startWidth = 0.1f;
    line->endWidth = 0.1f;
    line->SetPositionCount(2);
    lineRenderer = line;
  }
  Initialize();
}

void NavigationArrow::Initialize() {
  Engine& engine = Engine::Current();
  // Without a node of this tag, a camera assigned beforehand stays in use.
  if (SceneNode* camNode = engine.FindWithTag("MainCamera")) mainCamera = camNode->GetComponent<Camera>();
  Camera* cam = mainCamera.Get();
  if (cam) {
    if (SceneNode* stamp = arrowStamp.Get()) {
      const Transform& eye = cam->transform();
      // With the defaults, an eye at (0, 1.7, 0) looking along (0, 0, 1) puts the arrow at (0,
      // 1.7, 2).
      const glm::vec3 at = eye.position() + eye.forward() * distanceFromCamera + eye.up() * verticalOffset;
      // Null when the engine refuses the copy (it says why): then no line is drawn.
      if (SceneNode* arrow = engine.Instantiate(*stamp, at, glm::quat(1, 0, 0, 0))) {
        // As a child of the camera the node moves with the view, and so does the start of the
        // line.
        arrow->SetParent(&cam->node(), true);
        // Only its position serves, as the line's start: the model stays hidden.
        arrow->SetActive(false);
        arrowInstance = arrow;
      }
    }
  } else {
    Log::Error("NavigationArrow: no camera tagged 'MainCamera' in the scene");
  }

  FindCoins();
  for (const Ref<SceneNode>& coin : coinsObjects) {
    CoinCollectible* collectible = ComponentOn<CoinCollectible>(coin);
    if (!collectible) continue;
    // The listener lives in the coin's event and may be called after this arrow is gone, so it
    // holds a Ref and tests it instead of keeping a raw this.
    Ref<NavigationArrow> self = this;
    Ref<SceneNode> which = coin;
    collectible->OnCoinCollected.AddListener([self, which] {
      if (NavigationArrow* arrow = self.Get()) arrow->RemoveCoinFromList(which.Get());
    });
  }

  if (!CoinsValueFromPrefs)
    CoinsValueFromPrefs = ComponentOn<CoinUIUpdater>(engine.Find("CoinsValueFromPrefs"));

  if (SceneNode* label = engine.Find("Distance")) {
    distanceRichText = label->GetComponent<ui::RichLabel>();
    distanceText = label->GetComponent<ui::Text>();
    if (!distanceRichText && !distanceText)
      Log::Error("Obiekt 'Distance' nie ma dołączonego komponentu RichLabel ani Text!");
  } else {
    Log::Error("Nie znaleziono obiektu o nazwie 'Distance' na scenie!");
  }
}

// Rebuilds the list from the node names; calling it again does not subscribe to coins found since
// Initialize.
void NavigationArrow::FindCoins() {
  coinsObjects.clear();
  Engine::Current().ForEachNode(false, [&](SceneNode& n) {
    if (IsCoinName(n.name())) coinsObjects.push_back(&n);
    return true;
  });
}

glm::vec3 NavigationArrow::EyePosition() const {
  Camera* cam = mainCamera.Get();
  // Without a camera, distances are measured from the world origin.
  return cam ? cam->transform().position() : glm::vec3(0);
}

float NavigationArrow::DistanceToCamera(const SceneNode& n) const {
  return glm::distance(EyePosition(), n.transform().position());
}

// Returns null with distance set to the largest float when the list holds no live coin. The strict
// comparison keeps the first of equally near coins.
SceneNode* NavigationArrow::ClosestCoin(float& distance) const {
  // The eye once per search, not once per coin: with thousands of coins the
  // world positions are the frame's main cost.
  const glm::vec3 eye = EyePosition();
  SceneNode* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const Ref<SceneNode>& coin : coinsObjects) {
    SceneNode* n = coin.Get();
    if (!n) continue;
    const float d = glm::distance(eye, n->transform().position());
    if (d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  distance = bestDistance;
  return best;
}

SceneNode* NavigationArrow::GetClosestCoin() const {
  float d = 0;
  return ClosestCoin(d);
}

void NavigationArrow::Update() {
  UpdateArrowDirection();
  UpdateLineRenderer();
  UpdateDistanceText();
  // Comes last so that the closing text overwrites a distance just written for the last coin,
  // whose node may still exist in this frame.
  if (!coinLeft_) ShowHuntDone();
}

void NavigationArrow::UpdateArrowDirection() {
  float d = 0;
  SceneNode* c = ClosestCoin(d);
  // Recorded before the early returns, since Update needs it even when the target does not change.
  coinLeft_ = c != nullptr;
  if (!c) return;
  // currentTargetDistance is the distance at the moment of choosing, not the present one. A target
  // chosen at 10 with threshold 1 holds until the nearest coin is closer than 9, which keeps the
  // line from jumping between coins almost equally far away. That nearest coin may be the target
  // itself, which then just stores its new distance. Once the target's reference is empty, the
  // nearest coin is taken at once.
  if (currentTarget && !(d < currentTargetDistance - switchTargetThreshold)) return;
  currentTarget = c;
  currentTargetDistance = d;
  if (SceneNode* arrow = arrowInstance.Get()) {
    const glm::vec3 to = c->transform().position() - arrow->transform().position();
    const float len = glm::length(to);
    // Below this length the division would be unstable or by zero, so a zero vector is passed
    // instead.
    arrow->transform().SetForward(len > 1e-5f ? to / len : glm::vec3(0));
  }
}

void NavigationArrow::UpdateLineRenderer() {
  SceneNode* target = currentTarget.Get();
  LineRenderer* line = lineRenderer.Get();
  if (!target || !line) return;
  // A renderer found on the node may have fewer points than the two written below.
  if (line->positionCount() < 2) line->SetPositionCount(2);
  if (SceneNode* arrow = arrowInstance.Get()) line->SetPosition(0, arrow->transform().position());
  line->SetPosition(1, target->transform().position());
}

namespace {

// The rich label takes precedence; with neither component nothing is shown.
void Show(ui::RichLabel* rich, ui::Text* plain, const std::string& s) {
  if (rich)
    rich->text = s;
  else if (plain)
    plain->text = s;
}

}  // namespace

void NavigationArrow::UpdateDistanceText() {
  SceneNode* target = currentTarget.Get();
  if (!target) return;
  // Measured anew from the camera, so the label follows the player even while the stored target
  // distance stands still.
  Show(distanceRichText.Get(), distanceText.Get(), DistanceText(DistanceToCamera(*target)));
}

void NavigationArrow::ShowHuntDone() {
  // Update calls this in every frame without a coin; the flag lets the line, label and log be
  // touched once.
  if (done_) return;
  done_ = true;
  if (LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(0);
  Show(distanceRichText.Get(), distanceText.Get(), kHuntDoneText);
  Log::Info("NavigationArrow: every coin is collected");
}

void NavigationArrow::RemoveCoinFromList(SceneNode* coin) {
  // Compares nodes, not names. The current target is not reset here; its reference has to become
  // empty, or a clearly nearer coin turn up, before another is chosen.
  std::erase_if(coinsObjects, [coin](const Ref<SceneNode>& c) { return c.Get() == coin; });
  // Shows the new balance at once instead of waiting for the label's own Update.
  if (CoinUIUpdater* label = CoinsValueFromPrefs.Get()) label->UpdateCoinValue();
}

}  // namespace solvane
