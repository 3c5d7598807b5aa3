// Feeds arbitrary bytes to the preference file's decoder, which must never
// throw and must turn anything it accepts back into the same entries when
// they are written out again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/prefs/prefs_file.h"

using namespace solvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PrefsDecoded decoded = DecodePrefsFile(bytes);  // an escaping exception ends the run as a crash
  if (!decoded.entries) {
    if (decoded.problem.empty()) __builtin_trap();  // a refusal must say why
    return 0;
  }
  for (const auto& [key, value] : *decoded.entries) {
    if (!IsValidUtf8(key)) __builtin_trap();
    if (const auto* text = std::get_if<std::string>(&value); text && !IsValidUtf8(*text)) __builtin_trap();
  }
  const PrefsDecoded again = DecodePrefsFile(EncodePrefsFile(*decoded.entries));
  if (!again.entries || *again.entries != *decoded.entries) __builtin_trap();
  return 0;
}
