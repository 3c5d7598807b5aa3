#include "platform/prefs/prefs_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>

namespace solvane {

namespace {

using nlohmann::json;

constexpr std::string_view kFormat = "solvane-prefs";
constexpr int kVersion = 1;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

std::uint32_t Crc32(std::string_view bytes) {
  static constexpr auto kTable = MakeCrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Over the compact text of the entries object, keys in byte order (the order
// of the store's map and of the JSON object the reader builds).
std::string Checksum(std::string_view compactEntries) {
  return fmt::format("crc32:{:08x}", Crc32(compactEntries));
}

// Values quoted in a problem text stay short enough for one log line.
std::string Quote(const json& value) {
  std::string text = value.dump();
  if (text.size() <= 40) return text;
  std::size_t cut = 40;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
  return text.substr(0, cut) + "...";
}

// Checks one entry's shape and value type; empty result means sound.
std::string EntryProblem(const std::string& key, const json& entry, PrefsValue& out) {
  if (!entry.is_object() || entry.size() != 2 || !entry.contains("type") || !entry.contains("value"))
    return fmt::format("wrong structure: entry \"{}\" is not {{\"type\", \"value\"}}", key);
  const json& type = entry["type"];
  const json& value = entry["value"];
  if (type == "int") {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(kMax)) {
      out = std::int32_t(value.get<std::uint64_t>());
      return {};
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      auto v = value.get<std::int64_t>();
      if (v >= kMin && v <= kMax) {
        out = std::int32_t(v);
        return {};
      }
    }
    return fmt::format("wrong value type: int entry \"{}\" holds {}", key, Quote(value));
  }
  if (type == "string") {
    if (!value.is_string())
      return fmt::format("wrong value type: string entry \"{}\" holds {}", key, Quote(value));
    out = value.get<std::string>();
    return {};
  }
  return fmt::format("wrong value type: entry \"{}\" has unknown type {}", key, Quote(type));
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string ParseMessage(const json::exception& e) {
  std::string_view what = e.what();
  if (auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos)
    what.remove_prefix(end + 2);
  return std::string(what);
}

PrefsDecoded Problem(std::string text) { return PrefsDecoded{std::nullopt, std::move(text)}; }

// Appends `text` as a JSON string, exactly as the JSON library prints it. Text
// that needs no escape is copied as it is; anything else (escapes, and bytes
// that are not UTF-8, which the library refuses) goes through the library.
void AppendQuoted(std::string& out, std::string_view text) {
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
  });
  if (plain && IsValidUtf8(text)) {
    out += '"';
    out += text;
    out += '"';
  } else {
    out += json(std::string(text)).dump();
  }
}

}  // namespace

std::size_t EncodedEntrySize(std::string_view key, const PrefsValue& value) {
  // Twice: once pretty, once in the checksummed compact text (whose length is fixed).
  std::string text;
  AppendQuoted(text, key);
  if (const auto* i = std::get_if<std::int32_t>(&value))
    text += std::to_string(*i);
  else
    AppendQuoted(text, std::get<std::string>(value));
  constexpr std::string_view kAround = ",\n    : {\n      \"type\": \"string\",\n      \"value\": \n    }";
  return text.size() + kAround.size();
}

std::size_t EncodedFrameSize() { return EncodePrefsFile({}).size() + 3; }  // "\n  }" in place of "}"

std::string EncodePrefsFile(const PrefsEntries& entries) {
  // The text the JSON library prints for this document with an indent of two
  // (format, version, entries, checksum, in that order), written straight out:
  // the store is already in key order, so each entry is appended once and the
  // cost stays linear in the number of keys.
  std::string compact = "{";
  std::string pretty;
  std::string key, text;
  pretty += "{\n  \"format\": ";
  AppendQuoted(pretty, kFormat);
  pretty += ",\n  \"version\": " + std::to_string(kVersion) + ",\n  \"entries\": {";
  bool first = true;
  for (const auto& [name, value] : entries) {
    key.clear();
    AppendQuoted(key, name);
    text.clear();
    const auto* i = std::get_if<std::int32_t>(&value);
    if (i)
      text += std::to_string(*i);
    else
      AppendQuoted(text, std::get<std::string>(value));
    const std::string_view type = i ? "\"int\"" : "\"string\"";
    if (!first) compact += ',';
    compact += key;
    compact += ":{\"type\":";
    compact += type;
    compact += ",\"value\":";
    compact += text;
    compact += '}';
    pretty += first ? "\n    " : ",\n    ";
    pretty += key;
    pretty += ": {\n      \"type\": ";
    pretty += type;
    pretty += ",\n      \"value\": ";
    pretty += text;
    pretty += "\n    }";
    first = false;
  }
  compact += '}';
  pretty += entries.empty() ? "}" : "\n  }";
  pretty += ",\n  \"checksum\": ";
  AppendQuoted(pretty, Checksum(compact));
  pretty += "\n}\n";
  return pretty;
}

PrefsDecoded DecodePrefsFile(std::string_view bytes) {
  if (bytes.empty()) return Problem("empty file");
  json doc;
  try {
    doc = json::parse(bytes);
  } catch (const json::exception& e) {
    // Not only syntax: a number too large for a double ("1e999") is out_of_range.
    return Problem("not valid JSON: " + ParseMessage(e));
  } catch (const std::exception& e) {
    return Problem(std::string("cannot be parsed: ") + e.what());
  }
  try {
    if (!doc.is_object()) return Problem("wrong structure: the document is not a JSON object");
    if (!doc.contains("format") || doc["format"] != kFormat)
      return Problem(fmt::format("wrong structure: no \"format\": \"{}\" marker", kFormat));
    if (!doc.contains("version") || !doc["version"].is_number_integer())
      return Problem("wrong structure: no \"version\" number");
    if (doc["version"] != kVersion)
      return Problem(fmt::format("unsupported version {}", doc["version"].dump()));
    if (!doc.contains("entries") || !doc["entries"].is_object())
      return Problem("wrong structure: no \"entries\" object");
    if (!doc.contains("checksum") || !doc["checksum"].is_string())
      return Problem("wrong structure: no \"checksum\" text");

    PrefsEntries entries;
    for (const auto& [key, entry] : doc["entries"].items()) {
      PrefsValue value;
      if (std::string problem = EntryProblem(key, entry, value); !problem.empty()) return Problem(problem);
      entries.emplace(key, std::move(value));
    }
    // Checked last, so a damaged value is named rather than reported as a bare mismatch.
    const std::string expected = Checksum(doc["entries"].dump());
    const auto& stored = doc["checksum"].get_ref<const std::string&>();
    if (stored != expected)
      return Problem(fmt::format("checksum mismatch (file says {}, entries give {})", stored, expected));
    return PrefsDecoded{std::move(entries), {}};
  } catch (const json::exception& e) {
    return Problem("wrong structure: " + ParseMessage(e));
  } catch (const std::exception& e) {
    return Problem(std::string("cannot be decoded: ") + e.what());
  }
}

}  // namespace solvane
