/*
 * Runs compat::FromChars and compat::ToChars beside std::from_chars and std::to_chars on the same
 * input and compares the results, so most expected values come from the library the tests are
 * built with. The templates at the top do the comparing for double and float alike, and the tests
 * supply the awkward inputs. Only the short buffer test states its expected result directly.
 */
#include "platform/core/compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// The web build's replacements for the floating-point from_chars / to_chars
// must read and write exactly what the native standard library does: the
// culture's number text and the play scripts' numbers go through them.

namespace solvane {

namespace {

template <class T>
void ExpectSameRead(const std::string& text) {
  // Both start from the same marker, so a failed read is compared too: for "abc" the library
  // leaves -7 in place, and ours must do the same.
  T ours = T(-7), theirs = T(-7);
  const auto a = compat::FromChars(text.data(), text.data() + text.size(), ours);
  const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
  // Compares how much text was consumed: "12abc" must stop after 2 characters.
  EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "'" << text << "'";
  EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
  // NaN never equals itself, so EXPECT_EQ would fail even when both sides read NaN.
  if (std::isnan(theirs))
    EXPECT_TRUE(std::isnan(ours)) << "'" << text << "'";
  else
    EXPECT_EQ(ours, theirs) << "'" << text << "'";
}

template <class T, class... Args>
std::string Ours(T value, Args... args) {
  // Large enough for the longest text asked for, 5e-324 with 1074 decimals, which takes 1076
  // characters.
  char buf[1500];
  const auto r = compat::ToChars(buf, buf + sizeof buf, value, args...);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : "error";
}

template <class T, class... Args>
std::string Theirs(T value, Args... args) {
  char buf[1500];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, args...);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : "error";
}

}  // namespace

TEST(Compat, FromCharsReadsAsTheStandardLibrary) {
  // Each text is read as both types because their ranges differ: 3.4028236e38 and 1e-50 fit a
  // double but overflow and underflow a float.
  const char* cases[] = {
      "1.5",   "-0.25e3", "1e",     "1e+",          "1e-x",  ".5",  "5.",
      "+1",    " 1",      "inf",    "-Infinity",    "INFx",  "nan", "nan(abc)",
      "nan(",  "1e400",   "-1e400", "0x1p3",        "",      "-",   "abc",
      "12abc", "1.2.3",   "007",    "3.4028236e38", "1e-50", "0.1", "123456789012345678901234567890"};
  for (const char* text : cases) {
    ExpectSameRead<double>(text);
    ExpectSameRead<float>(text);
  }
}

TEST(Compat, ToCharsWritesAsTheStandardLibrary) {
  const double doubles[] = {
      0.1,    1.0 / 3, 1e21, 1e-7, 123456789012345680.0, 5e-324, 1.7976931348623157e308, -2.5, 100.0, 0.001,
      1234.5, -0.0,    0.0,  1e16};
  for (double v : doubles) {
    EXPECT_EQ(Ours(v), Theirs(v)) << v;
    EXPECT_EQ(Ours(v, std::chars_format::scientific), Theirs(v, std::chars_format::scientific)) << v;
    // Precision 0 makes -2.5 an exact tie, so the rounding rule has to match as well.
    for (int precision : {0, 3, 20})
      EXPECT_EQ(Ours(v, std::chars_format::fixed, precision), Theirs(v, std::chars_format::fixed, precision))
          << v;
    EXPECT_EQ(Ours(v, std::chars_format::scientific, 5), Theirs(v, std::chars_format::scientific, 5)) << v;
  }
  // Shortest digits depend on the type: 0.1f must be written from float precision, not widened to
  // double first.
  const float floats[] = {0.1f, 3.4e38f, 1e-45f, 16777216.0f, -7.25f, 1e10f};
  for (float v : floats) {
    EXPECT_EQ(Ours(v), Theirs(v)) << v;
    EXPECT_EQ(Ours(v, std::chars_format::scientific), Theirs(v, std::chars_format::scientific)) << v;
  }
  // The exact expansion the culture's rounding reads (1074 digits after the point).
  EXPECT_EQ(Ours(5e-324, std::chars_format::fixed, 1074), Theirs(5e-324, std::chars_format::fixed, 1074));
}

TEST(Compat, ToCharsReportsAShortBuffer) {
  char buf[4];
  // The shortest text of 1/3 needs 18 characters, so four cannot hold it, and the returned pointer
  // must then be the end of the buffer.
  const auto r = compat::ToChars(buf, buf + sizeof buf, 1.0 / 3);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace solvane
