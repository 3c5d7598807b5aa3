#pragma once
// The draws of the rewarded top-up: one generator shared by the whole process,
// created on first use with the platform's default seeding (fixed per run by
// the runner's --seed) and used from the main thread only.

#include <cstdint>
#include <string>

#include "platform/core/random.h"

namespace solvane {

class RandomGenerator {
 public:
  // 0 without drawing for an item type other than "coins" and "diamonds";
  // otherwise a uniform double in [0, 1) decides against `chance` (a
  // probability, so 1 or more always passes) and a winner gets a uniform int
  // from minAmount to maxAmount, both included.
  static int GenerateItems(const std::string& itemType, int minAmount, int maxAmount, double chance);

  // Replaces the shared generator with one seeded with `seed` (repeatable runs).
  static void Seed(uint64_t seed);

 private:
  static SystemRandom& Shared();
};

}  // namespace solvane
