#include "platform/prefs/prefs_file.h"

#include <fmt/format.h>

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

// Over the compact dump of the entries object; both json and ordered_json dump
// keys in byte order here (the store's map is sorted the same way).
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

}  // namespace

std::string EncodePrefsFile(const PrefsEntries& entries) {
  // Ordered, so the file reads format, version, entries, checksum.
  using ordered = nlohmann::ordered_json;
  ordered items = ordered::object();
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<std::int32_t>(&value))
      items[key] = {{"type", "int"}, {"value", *i}};
    else
      items[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
  }
  ordered doc = ordered::object();
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  std::string checksum = Checksum(items.dump());
  doc["entries"] = std::move(items);
  doc["checksum"] = std::move(checksum);
  return doc.dump(2) + "\n";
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
