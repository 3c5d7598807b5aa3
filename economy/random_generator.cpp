/*
 * Rolls for a reward and draws its amount from one process-wide generator, so the order of calls,
 * and whether each roll wins, decides the numbers later calls get.
 */
#include "economy/random_generator.h"

#include <climits>
#include <memory>

#include "platform/core/log.h"

namespace solvane {

namespace {

std::unique_ptr<SystemRandom>& Slot() {
  static std::unique_ptr<SystemRandom> shared;
  return shared;
}

}  // namespace

SystemRandom& RandomGenerator::Shared() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<SystemRandom>();
  return *slot;
}

void RandomGenerator::Seed(uint64_t seed) { Slot() = std::make_unique<SystemRandom>(seed); }

int RandomGenerator::GenerateItems(const std::string& itemType, int minAmount, int maxAmount, double chance) {
  if (itemType != "coins" && itemType != "diamonds") return 0;
  SystemRandom& random = Shared();
  // With the comparison negated, a NaN chance loses the roll.
  if (!(random.NextDouble() < chance)) return 0;
  if (maxAmount < minAmount) {
    Log::Error("RandomGenerator: the range {}..{} of {} is empty", minAmount, maxAmount, itemType);
    return minAmount;
  }
  // The upper bound is included: shift the half-open draw where max + 1 would overflow.
  if (maxAmount < INT_MAX) return random.Next(minAmount, maxAmount + 1);
  // For 5..INT_MAX this draws from 4 up to INT_MAX - 1, then adds 1.
  if (minAmount > INT_MIN) return random.Next(minAmount - 1, maxAmount) + 1;
  // Every int: 32 uniform bits.
  const auto high = uint32_t(random.Next(1 << 16));
  const auto low = uint32_t(random.Next(1 << 16));
  // All bits clear gives INT_MIN, and 0xFFFFFFFF gives INT_MAX.
  return int(int64_t(high << 16 | low) + INT_MIN);
}

}  // namespace solvane
