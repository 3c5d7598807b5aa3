/*
 * Supplies wandering noise whose starting points come from one generator shared by the ambient
 * effects, so the order in which they are created decides which seeds they get.
 */
#include "scenes/ambient/noise.h"

#include "platform/core/noise.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"

namespace solvane {

Random& AmbientRandom() {
  static Random random;
  return random;
}

Noise::Noise(float speed) : Noise(speed, AmbientRandom()) {}

Noise::Noise(float s, Random& random) : speed(s) {
  // Two statements fix the order of the draws; as arguments of one call their order would be
  // unspecified.
  seed.x = random.Value();
  seed.y = random.Value();
}

float Noise::Update() { return Update(Time().deltaTime); }

float Noise::Update(float deltaTime) {
  // Both coordinates advance equally: speed 0.5 over 0.02 s adds 0.01 to each.
  seed += glm::vec2(1, 1) * speed * deltaTime;
  return 2 * PerlinNoise(seed.x, seed.y) - 1;
}

}  // namespace solvane
