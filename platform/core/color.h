#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace solvane {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); nothing for anything else.
  static std::optional<Color> FromHex(std::string_view text);
  std::string ToHex() const;  // "#RRGGBB", or "#RRGGBBAA" when not opaque

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace solvane
