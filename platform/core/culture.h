#pragma once
// Culture-dependent text: the general date-time form stored in the preferences,
// and the number formats of labels. Every culture uses "-" for negatives and
// no thousands grouping in these formats; they differ in date-time patterns
// and the decimal separator.
//
// Non-finite numbers are written "NaN", "Infinity" and "-Infinity", and a
// number that reads as zero carries no minus sign ("0", "0.00"), so a label
// never shows "-0".

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/date_time.h"

namespace solvane {

class Culture {
 public:
  Culture(const Culture&) = delete;
  Culture& operator=(const Culture&) = delete;

  // "en-US" (the default), "pl-PL" or "de-DE"; names compare case-insensitively.
  // Null for any other name.
  static const Culture* Find(std::string_view name);
  // The culture of a POSIX locale name such as "pl_PL.UTF-8" or "de_DE@euro";
  // en-US for anything not recognised.
  static const Culture& ForLocale(std::string_view locale);
  // Taken from LC_ALL, else LANG, on first use, until SetCurrent changes it.
  static const Culture& Current();
  // False, and nothing changes, for an unknown name.
  static bool SetCurrent(std::string_view name);

  std::string_view Name() const { return name_; }
  std::string_view DecimalSeparator() const { return decimalSeparator_; }
  std::string_view ShortDatePattern() const { return shortDate_; }
  std::string_view LongTimePattern() const { return longTime_; }

  // The general form: short date pattern, a space, long time pattern
  // ("1/1/0001 12:00:00 AM" in en-US, "01.01.0001 00:00:00" in pl-PL).
  std::string FormatDateTime(DateTime time) const;
  // Reads back what FormatDateTime writes. Accepts one or two digits for every
  // field but the four-digit year, surrounding white space, any run of spaces
  // between date and time and either case of the AM/PM designator; rejects
  // anything else, out-of-range fields and trailing text.
  std::optional<DateTime> ParseDateTime(std::string_view text) const;

  // Exactly `decimals` digits after the separator (0..99), rounded half away
  // from zero on the exact binary value ("{0:F2}").
  std::string FormatFixed(double value, int decimals) const;
  // At least `minDigits` digits, zero-padded, the sign before the padding ("{0:D2}").
  std::string FormatInt(long long value, int minDigits) const;
  // The nearest whole number, half away from zero, no separator ("{0:0.}").
  std::string FormatRounded(double value) const;
  // The shortest text that reads back as the same number, in the runtime's
  // general form: plain digits while the decimal exponent stays within -4..14
  // (-4..6 for float; higher while all significant digits stay before the
  // separator), else scientific ("1E+15", "1E-05", "1.5E+20").
  std::string FormatShortest(double value) const;
  std::string FormatShortest(float value) const;

 private:
  Culture(std::string_view name, std::string_view decimalSeparator, std::string_view shortDate,
          std::string_view longTime);
  static const Culture* const* All();

  std::string_view name_;
  std::string_view decimalSeparator_;
  std::string_view shortDate_;
  std::string_view longTime_;
};

}  // namespace solvane
