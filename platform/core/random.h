#pragma once
// Seedable pseudo-random generators. The same seed always gives the same
// sequence. A default-constructed generator takes its seed from one
// process-wide seed source: random per process unless SetGlobalSeed fixes it,
// which makes a whole run (every generator created after the call, in the
// same order) repeatable.
//
// Random offers the engine's scripting operations (closed float ranges, the
// unit value); SystemRandom those of the runtime's general-purpose generator
// (half-open ranges, doubles in [0, 1)). Neither is thread-safe: one owner.

#include <cstdint>

namespace solvane {

// Fixes the seed source: generators default-constructed from now on get seeds
// derived from `seed`, in creation order.
void SetGlobalSeed(uint64_t seed);
// The next seed of the process-wide source (thread-safe).
uint64_t NextGlobalSeed();

// xoshiro256** state, seeded through splitmix64.
class RandomEngine {
 public:
  explicit RandomEngine(uint64_t seed);
  uint64_t NextU64();
  // Uniform in [0, bound); 0 when bound is 0. Unbiased (rejection).
  uint64_t Below(uint64_t bound);

 private:
  uint64_t s_[4];
};

class Random {
 public:
  Random() : Random(NextGlobalSeed()) {}
  explicit Random(uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform in the closed range between the two bounds (in either order).
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [min, maxExclusive); min itself when maxExclusive <= min.
  int Range(int min, int maxExclusive);

 private:
  RandomEngine engine_;
};

class SystemRandom {
 public:
  SystemRandom() : SystemRandom(NextGlobalSeed()) {}
  explicit SystemRandom(uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1).
  double NextDouble();
  // Uniform in [0, INT_MAX).
  int Next();
  // Uniform in [0, maxExclusive); 0 when maxExclusive is 0. A negative bound is
  // a caller error: it is logged and 0 is returned.
  int Next(int maxExclusive);
  // Uniform in [minInclusive, maxExclusive), any pair of ints (the width may
  // exceed INT_MAX); min when the two are equal. min > max is a caller error:
  // it is logged and min is returned.
  int Next(int minInclusive, int maxExclusive);

 private:
  RandomEngine engine_;
};

}  // namespace solvane
