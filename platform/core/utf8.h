#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace solvane {

// The length of the well-formed character that starts at `at` (1 to 4), or 0
// when the bytes there are not one. `code` receives the character.
std::size_t Utf8CharLength(std::string_view text, std::size_t at, std::uint32_t* code = nullptr);

bool IsValidUtf8(std::string_view text);

}  // namespace solvane
