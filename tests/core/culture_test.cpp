/*
 * Pins down how the en-US, pl-PL and de-DE cultures are looked up and how they write and read
 * dates and numbers. Expected texts are written out literally, so a change in separators, padding
 * or rounding shows up as a failing row. Dates are also written and read back by the same culture,
 * while the rejection lists show where the parser stops being lenient. One test switches the
 * shared current culture and has to restore it for the tests that follow.
 */
#include "platform/core/culture.h"

#include <gtest/gtest.h>

#include <limits>

namespace solvane {

namespace {

// Dereferences the lookup unchecked, and Find returns null for unknown names, so pass only
// cultures that exist.
const Culture& C(const char* name) { return *Culture::Find(name); }

// The parts must form a real date, since the optional is dereferenced unchecked.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *DateTime::FromParts(y, mo, d, h, mi, s);
}

}  // namespace

TEST(Culture, FindsKnownNamesOnly) {
  ASSERT_NE(Culture::Find("pl-PL"), nullptr);
  // Lookup ignores case, but Name() gives the culture's own spelling, not the one asked for.
  EXPECT_EQ(Culture::Find("de-de")->Name(), "de-DE");
  EXPECT_EQ(Culture::Find("fr-FR"), nullptr);
  EXPECT_EQ(Culture::Find(""), nullptr);
  EXPECT_EQ(C("en-US").DecimalSeparator(), ".");
  EXPECT_EQ(C("pl-PL").DecimalSeparator(), ",");
  EXPECT_EQ(C("de-DE").DecimalSeparator(), ",");
}

TEST(Culture, MapsLocaleNames) {
  // The underscore is matched to a hyphen, and an encoding after the dot or a modifier after the @
  // is ignored.
  EXPECT_EQ(Culture::ForLocale("pl_PL.UTF-8").Name(), "pl-PL");
  EXPECT_EQ(Culture::ForLocale("de_DE").Name(), "de-DE");
  EXPECT_EQ(Culture::ForLocale("de_DE@euro").Name(), "de-DE");
  // Unlike Find, which returns null, ForLocale always has an answer here: locales without a
  // culture fall back on en-US.
  EXPECT_EQ(Culture::ForLocale("C.UTF-8").Name(), "en-US");
  EXPECT_EQ(Culture::ForLocale("fr_FR.UTF-8").Name(), "en-US");
  EXPECT_EQ(Culture::ForLocale("").Name(), "en-US");
}

TEST(Culture, SetCurrentRejectsUnknownNames) {
  const std::string before(Culture::Current().Name());
  EXPECT_TRUE(Culture::SetCurrent("pl-PL"));
  EXPECT_EQ(Culture::Current().Name(), "pl-PL");
  // A refused name must leave the earlier choice in place.
  EXPECT_FALSE(Culture::SetCurrent("xx-XX"));
  EXPECT_EQ(Culture::Current().Name(), "pl-PL");
  EXPECT_TRUE(Culture::SetCurrent(before));
}

TEST(Culture, FormatsTheGeneralDateTimeForm) {
  struct Case {
    const char* culture;
    DateTime time;
    const char* text;
  };
  // The en-US rows use a 12-hour clock in which both midnight and noon are written as 12, without
  // padding month, day or hour; the other two pad to two digits and count hours from 00. MaxValue
  // shows that fractions of a second are cut off, not rounded up into the next day.
  const Case cases[] = {
      {"en-US", DateTime::MinValue(), "1/1/0001 12:00:00 AM"},
      {"pl-PL", DateTime::MinValue(), "01.01.0001 00:00:00"},
      {"de-DE", DateTime::MinValue(), "01.01.0001 00:00:00"},
      {"en-US", At(2024, 12, 5, 12, 7, 9), "12/5/2024 12:07:09 PM"},
      {"en-US", At(2024, 7, 15, 23, 59, 59), "7/15/2024 11:59:59 PM"},
      {"pl-PL", At(2024, 7, 5, 9, 3, 0), "05.07.2024 09:03:00"},
      {"en-US", DateTime::MaxValue(), "12/31/9999 11:59:59 PM"},
      {"de-DE", DateTime::MaxValue(), "31.12.9999 23:59:59"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(C(c.culture).FormatDateTime(c.time), c.text) << c.culture;
  }
}

TEST(Culture, DateTimeTextRoundTripsInEveryCulture) {
  // The text holds whole seconds only, so MaxValue itself could not come back unchanged. Second
  // 86,399 is the last whole one of a day (24 * 3600 - 1).
  const DateTime maxSeconds = DateTime::MaxValue().Date() + TimeSpan::FromSeconds(86'399);
  const DateTime times[] = {DateTime::MinValue(), maxSeconds, At(2024, 2, 29, 0, 0, 1), At(2024, 6, 1, 12),
                            At(2024, 6, 1, 13, 45, 30)};
  for (const char* name : {"en-US", "pl-PL", "de-DE"}) {
    for (DateTime t : times) {
      const std::string text = C(name).FormatDateTime(t);
      EXPECT_EQ(C(name).ParseDateTime(text), t) << name << " " << text;
    }
  }
}

TEST(Culture, ParsesLenientlyButRejectsGarbage) {
  const Culture& en = C("en-US");
  const Culture& pl = C("pl-PL");
  // Leading zeros, a lower-case marker and extra spaces are accepted, and a culture that pads when
  // writing still reads single digits.
  EXPECT_EQ(en.ParseDateTime("01/01/0001 12:00:00 am"), DateTime::MinValue());
  EXPECT_EQ(en.ParseDateTime("  3/4/2024  1:02:03 PM "), At(2024, 3, 4, 13, 2, 3));
  EXPECT_EQ(pl.ParseDateTime("5.7.2024 9:03:00"), At(2024, 7, 5, 9, 3, 0));

  // Month comes first in en-US, so 13/1 is month 13. The marker is required, the hour must fit the
  // 12-hour clock, the year needs four digits, and another culture's form is refused.
  const char* badEn[] = {"",
                         "garbage",
                         "1/1/0001 12:00:00",
                         "1/1/0001 12:00:00 AM x",
                         "13/1/2024 1:00:00 AM",
                         "2/30/2024 1:00:00 AM",
                         "1/1/0000 1:00:00 AM",
                         "1/1/2024 13:00:00 PM",
                         "1/1/2024 1:60:00 AM",
                         "1/1/24 1:00:00 AM",
                         "1/1/2024 001:00:00 AM",
                         "01.01.0001 00:00:00"};
  for (const char* text : badEn) EXPECT_FALSE(en.ParseDateTime(text)) << text;
  const char* badPl[] = {"1/1/0001 12:00:00 AM", "01.01.0001 24:00:00", "01.01.0001 00:00:00 AM",
                         "31.04.2024 00:00:00", "01.01.0001"};
  for (const char* text : badPl) EXPECT_FALSE(pl.ParseDateTime(text)) << text;
}

// FormatShortest writes the fewest digits that identify the value in its own type, hence "0.1" for
// 0.1f. For doubles the rows show 1e14 in full and 1e15 with an exponent, and at the small end
// 0.0001 in full and 0.00001 as "1E-05". Exponents have at least two digits.
TEST(Culture, NumberFormats) {
  struct Case {
    const char* culture;
    // Filled in while the table is built, so each row can call a different formatter.
    std::string actual;
    const char* expected;
  };
  const Culture& en = C("en-US");
  const Culture& pl = C("pl-PL");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Halves move away from zero, judged on the exact binary value. A result that rounds to zero
  // loses its minus sign, as -0.001 gives "0.00". The width of FormatInt counts digits without the
  // sign, so -5 gives "-05"; the smallest long long is there because it cannot be negated within
  // its type.
  const Case cases[] = {
      // {0:F2}: exact value rounded half away from zero.
      {"en", en.FormatFixed(2.5, 2), "2.50"},
      {"pl", pl.FormatFixed(12, 2), "12,00"},
      {"en", en.FormatFixed(0.125, 2), "0.13"},
      {"en", en.FormatFixed(-0.125, 2), "-0.13"},
      {"en", en.FormatFixed(2.675, 2), "2.67"},  // 2.67499999... in binary
      {"pl", pl.FormatFixed(99.995, 2), "100,00"},
      {"pl", pl.FormatFixed(-1234567.891, 2), "-1234567,89"},
      {"en", en.FormatFixed(-0.001, 2), "0.00"},
      {"en", en.FormatFixed(2.5, 0), "3"},
      {"en", en.FormatFixed(nan, 2), "NaN"},
      // {0:D2}
      {"en", en.FormatInt(7, 2), "07"},
      {"en", en.FormatInt(0, 2), "00"},
      {"en", en.FormatInt(123, 2), "123"},
      {"pl", pl.FormatInt(-5, 2), "-05"},
      {"en", en.FormatInt(std::numeric_limits<long long>::min(), 2), "-9223372036854775808"},
      // {0:0.}
      {"en", en.FormatRounded(59.6), "60"},
      {"pl", pl.FormatRounded(59.4), "59"},
      {"en", en.FormatRounded(0.5), "1"},
      {"en", en.FormatRounded(-2.5), "-3"},
      {"en", en.FormatRounded(-0.4), "0"},
      {"en", en.FormatRounded(inf), "Infinity"},
      // General shortest form.
      {"en", en.FormatShortest(10.0), "10"},
      {"en", en.FormatShortest(2.5), "2.5"},
      {"pl", pl.FormatShortest(2.5), "2,5"},
      {"en", en.FormatShortest(0.1 + 0.2), "0.30000000000000004"},
      {"en", en.FormatShortest(-60.0), "-60"},
      {"en", en.FormatShortest(1e14), "100000000000000"},
      {"en", en.FormatShortest(1e15), "1E+15"},
      {"pl", pl.FormatShortest(1.5e20), "1,5E+20"},
      {"en", en.FormatShortest(0.0001), "0.0001"},
      {"en", en.FormatShortest(0.00001), "1E-05"},
      {"en", en.FormatShortest(-1.7976931348623157e308), "-1.7976931348623157E+308"},
      {"en", en.FormatShortest(-0.0), "0"},
      {"en", en.FormatShortest(-inf), "-Infinity"},
      {"en", en.FormatShortest(0.1f), "0.1"},
      {"pl", pl.FormatShortest(59.6f), "59,6"},
      {"en", en.FormatShortest(16777216.0f), "16777216"},
      {"en", en.FormatShortest(1e7f), "1E+07"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.culture;
}

}  // namespace solvane
