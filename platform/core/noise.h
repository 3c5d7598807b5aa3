#pragma once
// 2D gradient (Perlin) noise for flicker and sway effects.

namespace solvane {

// Smooth, deterministic noise in [0, 1], exactly 0.5 at integer lattice points
// (where gradient noise is zero) and 0.5 for non-finite input. Repeats every
// 256 units along each axis.
float PerlinNoise(float x, float y);

}  // namespace solvane
