#pragma once
// Balance arithmetic: balances are 32-bit ints in the store; a change that
// would pass the int limits stops at the limit instead of wrapping. Negative
// results stay possible (the game has no lower bound of its own).

#include <cstdint>
#include <limits>

namespace solvane {

inline int AddSaturating(int balance, int amount) {
  int64_t sum = int64_t(balance) + int64_t(amount);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(sum);
}

inline int SubtractSaturating(int balance, int amount) {
  int64_t diff = int64_t(balance) - int64_t(amount);
  if (diff > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (diff < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(diff);
}

}  // namespace solvane
