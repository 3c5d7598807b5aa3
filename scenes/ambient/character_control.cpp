/*
 * Turns mouse motion and the movement axes into looking and walking. Start binds the input and
 * looks up the controller and the camera child; Update tolerates either being absent. Update turns
 * the body before it reads the right and forward directions, so the walk follows the new heading
 * in the same frame.
 */
#include "scenes/ambient/character_control.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/character_controller.h"

namespace solvane {

SOLVANE_REGISTER(CharacterControl) {
  t.Field("speed", &CharacterControl::speed);
  t.Field("xRotation", &CharacterControl::xRotation);
}

// The sprint factor comes after the length limit, so it really raises the speed: with speed 6, a
// full diagonal gives 6, or 8.4 when sprinting.
glm::vec3 WalkVelocity(const glm::vec3& right, const glm::vec3& forward, float horizontal, float vertical,
                       float speed, bool sprint) {
  glm::vec3 m = right * horizontal + forward * vertical;
  const float lengthSquared = glm::dot(m, m);
  // Scales down only above length 1, so a half-pressed axis keeps its half speed (0.5 gives 3 at
  // speed 6) and a zero vector is never divided.
  if (lengthSquared > 1) m /= std::sqrt(lengthSquared);
  return m * (sprint ? speed * CharacterControl::kSprintFactor : speed);
}

void CharacterControl::Start() {
  // The platform's window keeps the pointer free (there is no pointer lock);
  // the walker reads the mouse's motion all the same.
  input::Input::Bind(Engine::Current());
  charController = Ref<CharacterController>(GetComponent<CharacterController>());
  cam = Ref<SceneNode>(node().FindChild("Camera"));
}

void CharacterControl::Update() {
  using input::Input;
  const float mx = Input::GetAxisRaw("Mouse X");
  const float my = Input::GetAxisRaw("Mouse Y");
  xRotation -= my;
  // The clamp applies to the value passed on, not to xRotation: at 90 the camera stays at 70 until
  // the mouse has taken back 20.
  if (SceneNode* c = cam.Get())
    c->transform().SetLocalEulerAngles({std::clamp(xRotation, -kPitchLimit, kPitchLimit), 0, 0});
  transform().Rotate(glm::vec3(0, 1, 0), mx);

  const float h = Input::GetAxis("Horizontal"), v = Input::GetAxis("Vertical");
  const glm::vec3 velocity = WalkVelocity(transform().right(), transform().forward(), h, v, speed,
                                          Input::GetKey(input::Key::LeftShift));
  // Takes a velocity in units per second, so no frame time is multiplied in here.
  if (CharacterController* controller = charController.Get()) controller->SimpleMove(velocity);
}

}  // namespace solvane
