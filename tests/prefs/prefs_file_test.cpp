/*
 * Checks the text form of the preference store byte for byte and in both directions. One test
 * encodes a range of stores, compares each text with what a general JSON library prints for the
 * same data, and decodes it again. The other starts from a fixed file, decodes it, and encodes the
 * result back to the same bytes. Together they let the encoder be changed without altering files
 * that already exist.
 */
#include "platform/prefs/prefs_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace solvane {
namespace {

// What the store wrote before its encoder was made linear: an ordered JSON
// document printed with an indent of two. Readers of the file rely on these bytes.
std::string LibraryText(const PrefsEntries& entries, const std::string& checksum) {
  using ordered = nlohmann::ordered_json;
  // The ordered type prints keys in the order they were added, so the items follow the order of
  // `entries`, and the four top-level keys below follow the order of their assignments.
  ordered items = ordered::object();
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<std::int32_t>(&value))
      items[key] = {{"type", "int"}, {"value", *i}};
    else
      items[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
  }
  ordered doc = ordered::object();
  doc["format"] = "solvane-prefs";
  doc["version"] = 1;
  doc["entries"] = std::move(items);
  doc["checksum"] = checksum;
  return doc.dump(2) + "\n";
}

// The checksum is copied from the encoder's own output, so the comparison with the library's text
// tests the layout and not the checksum's value. The fixed file in the last test pins that.
std::string ChecksumOf(const std::string& text) {
  return nlohmann::json::parse(text)["checksum"].get<std::string>();
}

// Even indexes hold integers and odd ones strings. The integers start at -40000 and turn positive
// at index 6, where 6 * 7919 - 40000 is 7514, so both signs occur.
PrefsEntries ManyKeys(int count) {
  PrefsEntries e;
  for (int i = 0; i < count; ++i) {
    const std::string key = "Item" + std::to_string(i) + (i % 2 ? "LastTime" : "Unlocked");
    if (i % 2)
      e.emplace(key, "30.12.2026 01:45:" + std::to_string(i % 60));
    else
      e.emplace(key, std::int32_t(i * 7919 - 40000));
  }
  return e;
}

TEST(PrefsFileText, IsTheSameJsonAsBeforeAndReadsBackIdentically) {
  // These cover the empty store, an empty key and value, both ends of the integer range, and text
  // that needs escaping. The control string is given its length of 6, or it would end at the zero
  // byte.
  const std::vector<PrefsEntries> cases = {
      {},
      {{"Coins", 4}},
      {{"", "empty key"}, {"empty", ""}, {"Min", INT_MIN}, {"Max", INT_MAX}, {"Zero", 0}},
      {{"quotes", "she said \"hi\" and left \\ back"},
       {"lines", "one\ntwo\r\nthree\tend\b\f"},
       {"control", std::string("a\0b\x01\x1f\x7f", 6)},
       {"key with \"quotes\"\n", 5},
       {"polish", "Zażółć gęślą jaźń, ŻÓŁW"},
       {"Nieprawidłowa wartość VRMode", 7},
       {"emoji \xF0\x9F\x98\x80", "\xE2\x82\xAC / \xC3\xA9"},
       {"Z", 1},
       {"a", 2},
       {"\xC3\xA9", 3}},  // byte order: "Z" < "a" < "é"
      ManyKeys(1000),
  };
  for (const PrefsEntries& entries : cases) {
    const std::string text = EncodePrefsFile(entries);
    EXPECT_EQ(text, LibraryText(entries, ChecksumOf(text))) << "with " << entries.size() << " keys";
    const PrefsDecoded back = DecodePrefsFile(text);
    ASSERT_TRUE(back.entries) << back.problem;
    EXPECT_EQ(*back.entries, entries);
  }
}

TEST(PrefsFileText, AFileWrittenByTheEarlierEncoderStillReads) {
  const std::string earlier = R"({
  "format": "solvane-prefs",
  "version": 1,
  "entries": {
    "Coins": {
      "type": "int",
      "value": 4
    },
    "Diamonds": {
      "type": "int",
      "value": -3
    },
    "MinuteRewardLastTime": {
      "type": "string",
      "value": "30.12.2026 01:45:12"
    },
    "Nieprawidłowa \"wartość\"\n": {
      "type": "string",
      "value": "tab\there \u0001 \\ end"
    }
  },
  "checksum": "crc32:2b471c11"
}
)";
  const PrefsEntries expected = {{"Coins", 4},
                                 {"Diamonds", -3},
                                 {"MinuteRewardLastTime", "30.12.2026 01:45:12"},
                                 {"Nieprawidłowa \"wartość\"\n", "tab\there \x01 \\ end"}};
  const PrefsDecoded read = DecodePrefsFile(earlier);
  ASSERT_TRUE(read.entries) << read.problem;
  EXPECT_EQ(*read.entries, expected);
  // The checksum is part of the compared text, so a change in how it is computed fails here even
  // if the layout stays the same.
  EXPECT_EQ(EncodePrefsFile(expected), earlier) << "rewriting the same store gives the same bytes";
}

}  // namespace
}  // namespace solvane
