#pragma once
// Smooth noise that wanders: a sample point moving diagonally through 2D
// Perlin noise at `speed` units per second, read once per frame.

#include <glm/glm.hpp>

namespace solvane {

class Random;

// The generator the ambient effects draw their seeds from (seeded like every
// generator, so a run with --seed repeats).
Random& AmbientRandom();

class Noise {
 public:
  // A random starting point in [0, 1] x [0, 1], x drawn first.
  explicit Noise(float speed);
  Noise(float speed, Random& random);

  // Advances by this frame's time and samples: about -1..1.
  float Update();
  float Update(float deltaTime);

  glm::vec2 seed{0};
  float speed = 0;
};

}  // namespace solvane
