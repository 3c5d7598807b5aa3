#pragma once
// On-disk form of the preference store: a small JSON document with a format
// marker, the typed entries and a checksum of the entries, so that a truncated
// or edited file is detected instead of half-read:
//
//   {
//     "format": "solvane-prefs",
//     "version": 1,
//     "entries": {
//       "Coins": {"type": "int", "value": 4},
//       "MinuteRewardLastTime": {"type": "string", "value": "30.12.2026 01:45:12"}
//     },
//     "checksum": "crc32:<8 hex digits>"
//   }
//
// The checksum is CRC-32 of the compact dump of "entries", so whitespace does
// not matter but any change of a key or value does.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/utf8.h"

namespace solvane {

using PrefsValue = std::variant<std::int32_t, std::string>;
using PrefsEntries = std::map<std::string, PrefsValue, std::less<>>;

// Keys and string values must be valid UTF-8 (JSON text cannot carry anything else).
std::string EncodePrefsFile(const PrefsEntries& entries);

// What one entry adds to EncodePrefsFile's output at most, and what the
// document takes besides its entries: the store keeps their sum within
// kMaxStoredFileSize, the size it reads back.
std::size_t EncodedEntrySize(std::string_view key, const PrefsValue& value);
std::size_t EncodedFrameSize();

struct PrefsDecoded {
  std::optional<PrefsEntries> entries;  // set when the document is sound
  std::string problem;                  // otherwise, what is wrong with it
};

// Never throws; any fault of the bytes comes back as a problem text.
PrefsDecoded DecodePrefsFile(std::string_view bytes);

}  // namespace solvane
