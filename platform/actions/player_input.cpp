/*
 * Turns the sampled devices into the StarterAssetsInputs on the same node. Awake registers
 * UpdateAll to run after sampling, and UpdateAll calls Process on the active components. Process
 * settles the control scheme first because stick look depends on it, then overwrites move, look
 * and sprint, while jump and shoot change on press and release edges only.
 */
#include "platform/actions/player_input.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/actions/starter_assets_inputs.h"
#include "platform/ui/event_system.h"
#include "platform/viewer/viewer.h"

namespace solvane::input {

SOLVANE_REGISTER(StarterAssetsInputs) {
  t.Field("move", &StarterAssetsInputs::move);
  t.Field("look", &StarterAssetsInputs::look);
  t.Field("jump", &StarterAssetsInputs::jump);
  t.Field("sprint", &StarterAssetsInputs::sprint);
  t.Field("shoot", &StarterAssetsInputs::shoot);
  t.Field("analogMovement", &StarterAssetsInputs::analogMovement);
  t.Field("cursorLocked", &StarterAssetsInputs::cursorLocked);
  t.Field("cursorInputForLook", &StarterAssetsInputs::cursorInputForLook);
  t.Method("JumpInput", &StarterAssetsInputs::JumpInput);
  t.Method("SprintInput", &StarterAssetsInputs::SprintInput);
  t.Method("ShootInput", &StarterAssetsInputs::ShootInput);
}

SOLVANE_REGISTER(PlayerInput) {
  t.Field("defaultControlScheme", &PlayerInput::defaultControlScheme);
  t.Field("currentControlScheme", &PlayerInput::currentControlScheme);
  t.Field("neverAutoSwitchControlSchemes", &PlayerInput::neverAutoSwitchControlSchemes);
  t.Field("gamepadLookScale", &PlayerInput::gamepadLookScale);
}

namespace {

// Radial dead zone, rescaled so that just past it the value starts from 0.
glm::vec2 StickValue(glm::vec2 v, float dead) {
  float len = glm::length(v);
  // A dead zone of 1 or more would make the divisor below zero or negative, so it counts as no
  // motion.
  if (len <= dead || dead >= 1) return glm::vec2(0);
  // With a dead zone of 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5; lengths beyond 1 are capped at
  // 1.
  float scaled = std::min(1.0f, (len - dead) / (1 - dead));
  return v / len * scaled;
}

glm::vec2 KeyVector() {
  auto held = [](Key a, Key b) { return Input::GetKey(a) || Input::GetKey(b); };
  // Opposite keys cancel out: A and D together give x = 0.
  glm::vec2 v{float(held(Key::D, Key::Right)) - float(held(Key::A, Key::Left)),
              float(held(Key::W, Key::Up)) - float(held(Key::S, Key::Down))};
  float len = glm::length(v);
  // W with D gives (1, 1), scaled to about (0.71, 0.71), so diagonals are no faster; a zero vector
  // is returned as it is to avoid dividing by zero.
  return len > 0 ? v / len : v;
}

}  // namespace

void PlayerInput::Awake() {
  Input::Bind(Engine::Current());
  Input::SetAfterSample(&PlayerInput::UpdateAll);
  if (currentControlScheme.empty()) currentControlScheme = defaultControlScheme;
}

void PlayerInput::UpdateAll(Engine& engine) {
  for (PlayerInput* p : engine.FindObjectsOfType<PlayerInput>())
    if (p->isActiveAndEnabled()) p->Process();
}

void PlayerInput::Process() {
  if (!neverAutoSwitchControlSchemes) {
    // The gamepad wins when both kinds are used in one frame; with neither, the scheme stays.
    if (Input::gamepadUsedThisFrame())
      currentControlScheme = kGamepad;
    else if (Input::keyboardMouseUsedThisFrame())
      currentControlScheme = kKeyboardMouse;
  }
  auto* state = GetComponent<StarterAssetsInputs>();
  if (!state) return;
  const float dead = Input::settings().stickDeadZone;

  glm::vec2 keys = KeyVector();
  glm::vec2 stick = StickValue(Input::GetGamepadStick(0), dead);
  // The longer vector wins and a tie goes to the keys; the two are not added, so using both does
  // not raise the speed.
  state->MoveInput(glm::length(stick) > glm::length(keys) ? stick : keys);

  glm::vec2 look{0};
  // Mouse look only while the right button is held, so the free pointer can
  // reach the UI without turning the view (as the flat camera elsewhere).
  if (state->cursorInputForLook && Input::GetMouseButton(1)) {
    glm::vec2 d = Input::mouseDelta();
    // Positive look.y tilts the view down, hence the negated y, here and for the stick.
    look = {d.x, -d.y};
  }
  glm::vec2 right = StickValue(Input::GetGamepadStick(1), dead);
  // Stick look replaces mouse look. At the default scale of 120, half deflection gives 60 units
  // per second.
  if (glm::length(right) > 0 && currentControlScheme == kGamepad)
    look = glm::vec2(right.x, -right.y) * gamepadLookScale;
  state->LookInput(look);

  // With neither edge the flag is left alone, so a controller that clears `shoot` after a shot
  // does not see it set again while the button stays held.
  auto pressEdge = [](bool down, bool up, bool& flag) {
    if (down)
      flag = true;
    else if (up)
      flag = false;
  };
  pressEdge(Input::GetKeyDown(Key::Space) || Input::GetGamepadButtonDown(gamepad::South),
            Input::GetKeyUp(Key::Space) || Input::GetGamepadButtonUp(gamepad::South), state->jump);
  const bool trigger = viewer::Viewer::Shared().triggerDown();
  const bool triggerPressed = trigger && !viewerTriggerWasDown_,
             triggerReleased = !trigger && viewerTriggerWasDown_;
  // Stored even when the press is dropped below, so a trigger held while the gaze leaves a control
  // does not count as a new press.
  viewerTriggerWasDown_ = trigger;
  // A press of the pointer (the mouse, or the trigger at the gaze) on a control
  // is that control's click, not a shot.
  bool pointerPressed = Input::GetMouseButtonDown(0) || triggerPressed;
  // Only the pointer's press is dropped; gamepad buttons skip this test, and a release still
  // clears `shoot`.
  if (pointerPressed)
    if (const ui::EventSystem* events = ui::EventSystem::current(); events && events->IsPointerOverUi())
      pointerPressed = false;
  pressEdge(pointerPressed || Input::GetGamepadButtonDown(gamepad::RightTrigger) ||
                Input::GetGamepadButtonDown(gamepad::RightShoulder),
            Input::GetMouseButtonUp(0) || Input::GetGamepadButtonUp(gamepad::RightTrigger) ||
                Input::GetGamepadButtonUp(gamepad::RightShoulder) || triggerReleased,
            state->shoot);
  state->SprintInput(Input::GetKey(Key::LeftShift) || Input::GetGamepadButton(gamepad::LeftStick));
}

}  // namespace solvane::input
