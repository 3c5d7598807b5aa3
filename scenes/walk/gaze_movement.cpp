/*
 * Lets the player walk by looking at a tagged movement icon. GazeHit finds what the camera rests
 * on, and two components act on it: UIActions switches the first-person controller's Automove,
 * while CharacterMovement moves a rigid body itself. Both keep the result in allowMovement, which
 * MovementIcon reads to colour the icon. The icon is laid on the ground ahead in LateUpdate, and
 * the stored settings decide at Start whether icon and pointer are shown.
 */
#include "scenes/walk/gaze_movement.h"

#include <algorithm>
#include <cmath>

#include "game/pref_keys.h"
#include "platform/core/log.h"
#include "platform/physics/debug_lines.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/walk/first_person_controller.h"

namespace solvane {

SOLVANE_REGISTER(UIActions) {
  t.Field("mainCamera", &UIActions::mainCamera);
  t.Field("PlayerCapsule", &UIActions::PlayerCapsule);
  t.Field("FPS", &UIActions::FPS);
  t.Field("gamepadValue", &UIActions::gamepadValue);
  t.Field("automoveValue", &UIActions::automoveValue);
  t.Field("allowMovement", &UIActions::allowMovement);
}

SOLVANE_REGISTER(CharacterMovement) {
  t.Field("movementSpeed", &CharacterMovement::movementSpeed);
  t.Field("allowMovement", &CharacterMovement::allowMovement);
  t.Field("rb", &CharacterMovement::rb);
  t.Field("mainCamera", &CharacterMovement::mainCamera);
}

SOLVANE_REGISTER(MovementIcon) {
  t.Field("characterMovement", &MovementIcon::characterMovement);
  t.Field("spriteRenderer", &MovementIcon::spriteRenderer);
}

SOLVANE_REGISTER(MovementIconPlacement) {
  t.Field("eye", &MovementIconPlacement::eye);
  t.Field("lookDown", &MovementIconPlacement::lookDown);
  t.Field("farthest", &MovementIconPlacement::farthest);
  t.Field("lift", &MovementIconPlacement::lift);
}

SOLVANE_REGISTER(InteractiveManager) {
  t.Field("gamepadValue", &InteractiveManager::gamepadValue);
  t.Field("automoveValue", &InteractiveManager::automoveValue);
  t.Field("MoveIcon", &InteractiveManager::MoveIcon);
}

SOLVANE_REGISTER(PointerVisibility) {
  t.Field("showpointer", &PointerVisibility::showpointer);
  t.Field("meshRenderer", &PointerVisibility::meshRenderer);
}

namespace {

// Null counts as no icon, so the result of GazeHit can be passed in unchecked.
bool IsMovementIcon(const SceneNode* hit) { return hit && hit->CompareTag(kMovementIconTag); }

}  // namespace

// Returns the first thing along the camera's forward that is solid or a movement icon, or null. An
// icon counts even if its collider is a trigger, but a solid object in front hides it. The point
// is written only when a node is returned, so callers must not rely on it after null.
SceneNode* GazeHit(const Camera& camera, glm::vec3* point) {
  const Transform& eye = camera.transform();
  const glm::vec3 forward = eye.forward();
  glm::vec3 from = eye.position();
  // A ray that starts inside a trigger passes it: each pass starts just inside
  // the trigger the last one met. A few passes cover any overlap of volumes.
  for (int pass = 0; pass < 8; ++pass) {
    auto hit = Physics::Raycast(from, forward);
    if (!hit) return nullptr;
    SceneNode* node = hit->collider ? &hit->collider->node() : hit->node;
    if (!hit->collider || !hit->collider->isTrigger || IsMovementIcon(node)) {
      if (point) *point = hit->point;
      return node;
    }
    // Without this small step the next ray would start on the surface just met and could meet it
    // again.
    from = hit->point + forward * 1e-3f;
  }
  // Eight triggers in a row count as nothing hit.
  return nullptr;
}

// ---- UIActions ---------------------------------------------------------------

void UIActions::Start() {
  mainCamera = node().GetComponentInChildren<Camera>();
  PlayerCapsule = Engine::Current().Find("PlayerCapsule");
  if (SceneNode* capsule = PlayerCapsule.Get()) FPS = capsule->GetComponent<FirstPersonController>();
  Prefs& prefs = *Engine::Current().prefs();
  // Read once: a setting changed later does not reach this component until it starts again.
  gamepadValue = prefs.GetInt(keys::kGamepad, 0);
  automoveValue = prefs.GetInt(keys::kAutomove, 0);
}

void UIActions::FixedUpdate() {
  // The gaze is in charge only while both settings are 0. Otherwise Automove is left alone here,
  // so a stored automove of 1 with gamepad 0 keeps the controller walking wherever the player
  // looks.
  if (gamepadValue != 0 || automoveValue != 0) return;
  Camera* cam = mainCamera.Get();
  if (!cam) return;
  const Transform& eye = cam->transform();
  glm::vec3 point{0};
  SceneNode* hit = GazeHit(*cam, &point);
  FirstPersonController* fps = FPS.Get();
  // The lines are written when what the gaze rests on changes, not at every
  // physics step: a held gaze would write fifty lines a second.
  if (hit) {
    const bool m = IsMovementIcon(hit);
    allowMovement = m;
    // The controller reads this in its next Move, where 1 means walking along its own forward, not
    // along the gaze.
    if (fps) fps->Automove = m ? 1 : 0;
    if (lastGaze_ != hit || lastLogged_ != (m ? Logged::Move : Logged::Stop)) {
      Log::Info("hit.sceneNode {}", hit->name());
      Log::Info(m ? "MOVE" : "STOP");
    }
    lastGaze_ = hit;
    lastLogged_ = m ? Logged::Move : Logged::Stop;
    DebugDraw::Line(eye.position(), point, glm::vec4(1, 0, 0, 1));
  } else {
    allowMovement = false;
    if (fps) fps->Automove = 0;
    if (lastLogged_ != Logged::NoHit) Log::Info("STOP 2");
    lastGaze_ = Ref<SceneNode>();
    lastLogged_ = Logged::NoHit;
    DebugDraw::Ray(eye.position(), eye.forward() * 100.0f, glm::vec4(0, 1, 0, 1));
  }
}

// ---- CharacterMovement ---------------------------------------------------------

void CharacterMovement::Start() {
  rb = GetComponent<Rigidbody>();
  mainCamera = node().GetComponentInChildren<Camera>();
}

void CharacterMovement::Update() {
  Camera* cam = mainCamera.Get();
  // Decided once per frame; the physics steps that follow reuse the answer. Without a camera it is
  // false, so the body stops being moved.
  allowMovement = cam && IsMovementIcon(GazeHit(*cam));
}

void CharacterMovement::FixedUpdate() {
  if (!allowMovement) return;
  Camera* cam = mainCamera.Get();
  Rigidbody* body = rb.Get();
  if (!cam || !body) return;
  const glm::vec3 f = cam->transform().forward();
  // Flattened and brought back to unit length, so looking down at the icon neither slows the walk
  // nor pushes into the ground: (0, -0.8, 0.6) becomes (0, 0, 1). A gaze straight down has no
  // heading and gives no step.
  glm::vec3 h(f.x, 0, f.z);
  const float len = glm::length(h);
  h = len > 1e-5f ? h / len : glm::vec3(0);
  body->MovePosition(transform().position() + h * movementSpeed * Time().fixedDeltaTime);
}

// ---- MovementIcon ------------------------------------------------------------------

void MovementIcon::Start() {
  characterMovement = Engine::Current().FindObjectOfType<CharacterMovement>();
  // The gaze switch is looked up only when the scene has no CharacterMovement, which takes
  // precedence as the source of the colour.
  if (!characterMovement) gazeSwitch_ = Engine::Current().FindObjectOfType<UIActions>();
  spriteRenderer = GetComponent<SpriteRenderer>();
}

void MovementIcon::Update() {
  SpriteRenderer* sprite = spriteRenderer.Get();
  if (!sprite) return;
  bool walking = false;
  if (CharacterMovement* walker = characterMovement.Get())
    walking = walker->allowMovement;
  else if (UIActions* gaze = gazeSwitch_.Get())
    walking = gaze->allowMovement;
  // Red also when neither source was found.
  sprite->color = walking ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
}

// ---- MovementIconPlacement ----------------------------------------------------------

void MovementIconPlacement::LateUpdate() {
  SceneNode* from = eye.Get();
  // The direction comes from the parent and only the position from the eye, so the icon does not
  // follow the eye's own pitch.
  Transform* heading = transform().parent();
  if (!from || !heading) return;
  glm::vec3 ahead = heading->forward();
  ahead.y = 0;
  // A parent facing straight up or down has no horizontal heading; the icon stays where it was.
  if (glm::length(ahead) <= 1e-5f) return;
  ahead = glm::normalize(ahead);
  // The limits keep the ray pointing downwards and the cosine used as a divisor below away from
  // zero.
  const float down = glm::radians(std::clamp(lookDown, 1.0f, 89.0f));
  const glm::vec3 look = ahead * std::cos(down) - glm::vec3(0, std::sin(down), 0);
  const glm::vec3 origin = from->transform().position();
  // Here farthest is a horizontal distance, stretched to the length of the slanted ray: at 30
  // degrees and 3 units the reach is about 3.46, ending 3 ahead and 1.73 below the eye.
  const float reach = std::max(farthest, 0.0f) / std::cos(down);
  // Triggers (coins, zones, the icon itself) are not ground.
  auto ground = Physics::Raycast(origin, look, reach, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
  // When the slanted ray ends in the air, the ground is sought straight below its end, which puts
  // the icon at the farthest distance ahead.
  if (!ground)
    ground = Physics::Raycast(origin + look * reach, glm::vec3(0, -1, 0), INFINITY, kDefaultRaycastLayers,
                              QueryTriggerInteraction::Ignore);
  if (!ground) return;
  // A hit without a usable normal is treated as level ground.
  const glm::vec3 up = glm::length(ground->normal) > 0.5f ? ground->normal : glm::vec3(0, 1, 0);
  // The image's top points ahead along the surface; its face looks up out of it.
  glm::vec3 top = ahead - up * glm::dot(ahead, up);
  // With ahead (0, 0, 1) and normal (0, 0, -1) nothing of ahead is left along the surface. World
  // up laid onto it gives (0, 1, 0), so the image stands upright and normalize never gets a zero
  // vector.
  if (glm::length(top) <= 1e-4f) top = glm::vec3(0, 1, 0) - up * up.y;  // a wall faced squarely
  // The lift along the normal keeps the image from lying in the same plane as the ground.
  transform().SetPositionAndRotation(ground->point + up * lift, LookRotation(-up, glm::normalize(top)));
}

// ---- InteractiveManager, PointerVisibility ----------------------------------------

void InteractiveManager::Start() {
  Prefs& prefs = *Engine::Current().prefs();
  gamepadValue = prefs.GetInt(keys::kGamepad, 0);
  automoveValue = prefs.GetInt(keys::kAutomove, 0);
  // The same condition under which UIActions follows the gaze, so the icon is not offered where
  // looking at it would do nothing.
  SetActive(MoveIcon, gamepadValue == 0 && automoveValue == 0);
}

void PointerVisibility::Start() {
  showpointer = Engine::Current().prefs()->GetInt(keys::kShowpointer, 1);
  meshRenderer = GetComponent<MeshRenderer>();
  // Shown by default, as a missing entry reads as 1; any other stored value hides the mesh.
  if (MeshRenderer* mesh = meshRenderer.Get()) mesh->SetEnabled(showpointer == 1);
}

}  // namespace solvane
