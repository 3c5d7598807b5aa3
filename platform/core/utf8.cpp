/*
 * Decodes one character at a time, refusing malformed bytes, and checks a whole text by stepping
 * that decoder from start to end.
 */
#include "platform/core/utf8.h"

namespace solvane {

std::size_t Utf8CharLength(std::string_view text, std::size_t at, std::uint32_t* code) {
  // The smallest code each length may carry, indexed by length: C0 80 decodes to 0, below 0x80, so
  // it is refused as overlong.
  static constexpr std::uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  std::uint32_t cp;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // `at` is below the size here, so the subtraction cannot wrap, and a character cut off by the
  // end is refused before its missing bytes are read.
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto cont = static_cast<unsigned char>(text[at + k]);
    if ((cont & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cont & 0x3F);
  }
  if (length > 1 && (cp < kMinForLength[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (code) *code = cp;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8CharLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace solvane
