/*
 * Produces pseudo-random numbers: SplitMix64 expands a 64-bit seed into the four words of a
 * xoshiro256** engine, and Random and SystemRandom map that engine's output to their ranges. A
 * process-wide seed state, guarded by a mutex, hands out seeds. The engines take no lock
 * themselves.
 */
#include "platform/core/random.h"

#include <chrono>
#include <climits>
#include <mutex>
#include <random>

#include "platform/core/log.h"

namespace solvane {

namespace {

// Advances the caller's state as well as returning a mixed value, so repeated calls on one
// variable give a sequence.
uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// k must lie in 1 to 63, as a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct SeedSource {
  std::mutex mutex;
  uint64_t state;
  SeedSource() {
    std::random_device device;
    // The clock is mixed in because random_device is allowed to be deterministic.
    state = (uint64_t{device()} << 32) ^ device() ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
};

SeedSource& Seeds() {
  static SeedSource source;
  return source;
}

}  // namespace

void SetGlobalSeed(uint64_t seed) {
  std::lock_guard lock(Seeds().mutex);
  // Restarts the sequence of NextGlobalSeed; engines already built keep their own words.
  Seeds().state = seed;
}

uint64_t NextGlobalSeed() {
  std::lock_guard lock(Seeds().mutex);
  return SplitMix64(Seeds().state);
}

RandomEngine::RandomEngine(uint64_t seed) {
  // splitmix64 never yields four zero words, the one state xoshiro cannot leave.
  for (uint64_t& word : s_) word = SplitMix64(seed);
}

uint64_t RandomEngine::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  // Taken before s_[1] changes. The steps below use words already updated above them, so
  // reordering them changes the sequence.
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t RandomEngine::Below(uint64_t bound) {
  if (bound == 0) return 0;
  // Draws below `threshold` would make the low residues more likely.
  const uint64_t threshold = (0 - bound) % bound;
  // The threshold equals 2^64 mod bound. For bound 3 it is 1, so only r = 0 is redrawn and the
  // remaining values split evenly; for a power of two it is 0 and nothing is redrawn.
  for (;;) {
    const uint64_t r = NextU64();
    if (r >= threshold) return r % bound;
  }
}

float Random::Value() {
  // 2^24 + 1 evenly spaced values from 0 to 1, so both ends occur.
  constexpr uint64_t kSteps = 1ULL << 24;
  return static_cast<float>(static_cast<double>(engine_.Below(kSteps + 1)) / static_cast<double>(kSteps));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
  const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
  // Computed in double, so the width of a range such as -FLT_MAX to FLT_MAX does not overflow.
  const double v = static_cast<double>(lo) + (static_cast<double>(hi) - lo) * Value();
  // The product can round a hair outside the range.
  const float f = static_cast<float>(v);
  return f < lo ? lo : (f > hi ? hi : f);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, since the width can exceed an int. Range(-2, 3) has width 5, so draws of 0 to 4
  // give -2 to 2.
  const uint64_t width = static_cast<uint64_t>(int64_t{maxExclusive} - min);
  return static_cast<int>(int64_t{min} + static_cast<int64_t>(engine_.Below(width)));
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result reaches 0 but stays
// below 1.
double SystemRandom::NextDouble() { return static_cast<double>(engine_.NextU64() >> 11) * 0x1.0p-53; }

int SystemRandom::Next() { return static_cast<int>(engine_.Below(INT_MAX)); }

int SystemRandom::Next(int maxExclusive) {
  if (maxExclusive < 0) {
    Log::Error("SystemRandom: Next({}): the bound must not be negative", maxExclusive);
    return 0;
  }
  // A bound of 0 gives 0, because Below(0) returns 0 without drawing.
  return static_cast<int>(engine_.Below(static_cast<uint64_t>(maxExclusive)));
}

int SystemRandom::Next(int minInclusive, int maxExclusive) {
  if (minInclusive > maxExclusive) {
    Log::Error("SystemRandom: Next({}, {}): the minimum is greater than the maximum", minInclusive,
               maxExclusive);
    return minInclusive;
  }
  // Equal bounds pass the check above and give width 0, hence minInclusive.
  const uint64_t width = static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
  return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(engine_.Below(width)));
}

}  // namespace solvane
