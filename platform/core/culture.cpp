/*
 * Formats date-times and numbers as culture-dependent text and parses date-times back.
 * ForEachToken splits a culture's pattern into tokens that both FormatDateTime and ParseDateTime
 * walk, so writing and reading follow one layout. Fixed-point output takes the exact decimal
 * expansion and rounds it as text, while the shortest form rearranges the digits and exponent that
 * std::to_chars finds. Cultures are static objects built on first use; the current one is an
 * atomic pointer to one of them, filled from the environment the first time it is needed.
 */
#include "platform/core/culture.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/core/compat.h"  // floating-point to_chars / from_chars

namespace solvane {

namespace {

// Case matters: M is month and m minute, H the 24-hour and h the 12-hour clock. Any other
// character, such as '/' or ':', is a literal.
bool IsPatternLetter(char c) { return std::string_view("dMyhHmst").find(c) != std::string_view::npos; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only, so the result does not depend on the C locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// A pattern token: a run of one pattern letter, or a single literal character.
struct Token {
  char letter;  // 0 for a literal
  int count;
  char literal;
};

// Calls `f` for each token from left to right: "M/d/yyyy" gives M×1, '/', d×1, '/', y×4. The
// callback cannot stop the walk, so a caller that fails midway has to ignore the remaining tokens
// itself.
template <class F>
void ForEachToken(std::string_view pattern, F&& f) {
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (!IsPatternLetter(c)) {
      f(Token{0, 1, c});
      ++i;
      continue;
    }
    size_t j = i;
    while (j < pattern.size() && pattern[j] == c) ++j;
    f(Token{c, static_cast<int>(j - i), 0});
    i = j;
  }
}

// `width` is a minimum; longer numbers are not cut. The zeros go in front of whatever to_chars
// writes, so `value` must not be negative, or the minus sign would land after the padding.
void AppendPadded(std::string& out, long long value, int width) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const int len = static_cast<int>(end - buf);
  if (len < width) out.append(static_cast<size_t>(width - len), '0');
  out.append(buf, end);
}

// -1 marks a field that has not been read. A designator still at -1 after parsing means a 24-hour
// pattern, whose hour is used as it stands.
struct Fields {
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  int designator = -1;  // 0 AM, 1 PM
};

// Reads `minDigits`..`maxDigits` decimal digits.
bool ReadNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits, int* out) {
  // With at most four digits asked for, `value` cannot overflow. On failure `pos` may already have
  // moved but `*out` is untouched: a month in "123" takes 12, sees the 3 and fails.
  int value = 0, n = 0;
  while (pos < text.size() && n < maxDigits && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  if (n < minDigits) return false;
  // More digits than the field holds is not a number of this field.
  if (pos < text.size() && IsDigit(text[pos])) return false;
  *out = value;
  return true;
}

// The exact decimal expansion of |value| (finite) with at least `minFraction`
// digits after the point. A double's expansion terminates after at most 1074
// fractional digits, so asking for that many loses nothing.
std::string ExactDecimal(double value, int minFraction) {
  int exponent = 0;
  std::frexp(value, &exponent);
  // frexp puts the value in [0.5, 1) × 2^exponent, so the lowest of its 53 mantissa bits is worth
  // 2^(exponent - 53), and k binary places need k decimal places. Large values clamp to 0,
  // subnormals to 1074.
  const int fractionBits = std::clamp(53 - exponent, 0, 1074);
  const int precision = std::max(minFraction, fractionBits);
  // The largest double has 309 integer digits, so 320 extra characters leave room for them and the
  // point; fabs means no sign is written.
  std::string buf(static_cast<size_t>(precision) + 320, '\0');
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                 std::chars_format::fixed, precision);
  buf.resize(ec == std::errc() ? static_cast<size_t>(end - buf.data()) : 0);
  return buf;
}

// Integer digits and `decimals` fraction digits of |value|, rounded half away
// from zero. Returns false when the rounded magnitude is zero.
bool RoundedDigits(double value, int decimals, std::string* intPart, std::string* fracPart) {
  // One digit more than requested ensures that both a point and the digit that decides the
  // rounding exist, even for zero decimals.
  const std::string exact = ExactDecimal(value, decimals + 1);
  const size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(decimals));
  // Because the expansion is exact, one digit settles half away from zero. 0.125 to two places has
  // '5' next and becomes 0.13; 2.675 is stored as 2.67499... and becomes 2.67.
  const bool up = exact[point + 1 + static_cast<size_t>(decimals)] >= '5';
  size_t intLen = point;
  if (up) {
    // Carries through trailing nines. 9.99 to one place has digits "99" and rounds up: both turn
    // to 0, a 1 goes in front and `intLen` grows to 2, giving "10" and "0".
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++intLen;
    } else {
      ++digits[i - 1];
    }
  }
  *intPart = digits.substr(0, intLen);
  *fracPart = digits.substr(intLen);
  return digits.find_first_not_of('0') != std::string::npos;
}

std::string NonFinite(double value) {
  // NaN has to be tested first: it is not less than zero, so it would otherwise read as
  // "Infinity".
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

// `maxPlainDigits` is the runtime's default precision of the type (15 for double,
// 7 for float): beyond it, or below 1e-4, the general form switches to scientific.
template <class T>
std::string Shortest(T value, int maxPlainDigits, std::string_view separator) {
  if (!std::isfinite(value)) return NonFinite(static_cast<double>(value));
  // Also catches -0.0, which compares equal to zero, so no minus sign appears.
  if (value == 0) return "0";
  char buf[64];
  // The scientific form separates the shortest digits from their magnitude: 1234.5 gives
  // "1.2345e+03", hence digits "12345" and exponent 3.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(end - buf));
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (IsDigit(c)) digits += c;
  int exponent = 0;
  const std::string_view expText = sci.substr(e + 1);
  // from_chars accepts a leading '-' but not '+', so the plus is stepped over.
  std::from_chars(expText.data() + (expText[0] == '+' ? 1 : 0), expText.data() + expText.size(), exponent);

  std::string out = value < 0 ? "-" : "";
  const int n = static_cast<int>(digits.size());
  const int scale = exponent + 1;  // digits before the decimal point
  // For double, 1e14 has scale 15 and stays plain, while 1e15 has scale 16 and becomes "1E+15".
  // Taking the larger of `n` and the limit keeps a 17-digit whole number plain. At the small end
  // 0.0001 has scale -3 and stays plain; 0.00001 becomes "1E-05".
  if (scale > std::max(n, maxPlainDigits) || scale < -3) {
    out += digits[0];
    if (n > 1) {
      out += separator;
      out += std::string_view(digits).substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    AppendPadded(out, std::abs(exponent), 2);
  } else if (scale <= 0) {
    out += '0';
    out += separator;
    // `-scale` zeros stand between the separator and the first digit: 0.00012 has scale -3 and
    // gives "0", separator, "000", "12".
    out.append(static_cast<size_t>(-scale), '0');
    out += digits;
  } else if (scale >= n) {
    out += digits;
    out.append(static_cast<size_t>(scale - n), '0');
  } else {
    out += std::string_view(digits).substr(0, static_cast<size_t>(scale));
    out += separator;
    out += std::string_view(digits).substr(static_cast<size_t>(scale));
  }
  return out;
}

// The first non-empty variable decides, even if its locale is not recognised: LC_ALL set to "C"
// gives en-US without a look at LANG.
const Culture& FromEnvironment() {
  for (const char* var : {"LC_ALL", "LANG"}) {
    const char* value = std::getenv(var);
    // An empty variable counts as unset, as for the C library.
    if (value != nullptr && *value != '\0') return Culture::ForLocale(value);
  }
  return Culture::ForLocale("");
}

// The function-local static reads the environment once, on the first call, and its initialisation
// is thread-safe. Later changes to the variables have no effect.
std::atomic<const Culture*>& CurrentSlot() {
  static std::atomic<const Culture*> slot{&FromEnvironment()};
  return slot;
}

}  // namespace

// Keeps views, not copies, so the argument texts must outlive the culture. All() passes string
// literals.
Culture::Culture(std::string_view name, std::string_view decimalSeparator, std::string_view shortDate,
                 std::string_view longTime)
    : name_(name), decimalSeparator_(decimalSeparator), shortDate_(shortDate), longTime_(longTime) {}

// The list ends with a null pointer, which Find relies on to stop. The first entry is also
// ForLocale's fallback, so reordering the list changes the default culture.
const Culture* const* Culture::All() {
  static const Culture enUS("en-US", ".", "M/d/yyyy", "h:mm:ss tt");
  static const Culture plPL("pl-PL", ",", "dd.MM.yyyy", "HH:mm:ss");
  static const Culture deDE("de-DE", ",", "dd.MM.yyyy", "HH:mm:ss");
  static const Culture* const all[] = {&enUS, &plPL, &deDE, nullptr};
  return all;
}

const Culture* Culture::Find(std::string_view name) {
  for (const Culture* const* c = All(); *c != nullptr; ++c)
    if (EqualsIgnoreCase((*c)->name_, name)) return *c;
  return nullptr;
}

const Culture& Culture::ForLocale(std::string_view locale) {
  // "pl_PL.UTF-8", "de_DE@euro": language and territory come before any codeset or modifier.
  std::string name(locale.substr(0, locale.find_first_of(".@")));
  // POSIX names join the parts with '_' while the table uses '-': "pl_PL.UTF-8" is cut to "pl_PL"
  // and then matches "pl-PL". A bare language such as "pl" matches nothing and falls back.
  std::replace(name.begin(), name.end(), '_', '-');
  if (const Culture* c = Find(name)) return *c;
  return *All()[0];
}

const Culture& Culture::Current() { return *CurrentSlot().load(std::memory_order_acquire); }

// Takes the table's own names only; "pl_PL" is refused here though ForLocale accepts it.
// References obtained earlier from Current() stay valid but keep naming the old culture.
bool Culture::SetCurrent(std::string_view name) {
  const Culture* c = Find(name);
  if (c == nullptr) return false;
  CurrentSlot().store(c, std::memory_order_release);
  return true;
}

std::string Culture::FormatDateTime(DateTime time) const {
  const int year = time.Year(), month = time.Month(), day = time.Day(), hour = time.Hour();
  std::string out;
  auto emit = [&](const Token& t) {
    switch (t.letter) {
      case 0:
        out += t.literal;
        break;
      case 'y':
        AppendPadded(out, year, t.count);
        break;
      case 'M':
        AppendPadded(out, month, t.count);
        break;
      case 'd':
        AppendPadded(out, day, t.count);
        break;
      case 'H':
        AppendPadded(out, hour, t.count);
        break;
      case 'h':
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, t.count);
        break;
      case 'm':
        AppendPadded(out, time.Minute(), t.count);
        break;
      case 's':
        AppendPadded(out, time.Second(), t.count);
        break;
      case 't':
        out += std::string_view(hour < 12 ? "AM" : "PM").substr(0, t.count == 1 ? 1 : 2);
        break;
    }
  };
  ForEachToken(shortDate_, emit);
  out += ' ';
  ForEachToken(longTime_, emit);
  return out;
}

std::optional<DateTime> Culture::ParseDateTime(std::string_view text) const {
  size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  text = text.substr(first, last - first);

  Fields f;
  size_t pos = 0;
  bool ok = true;
  auto read = [&](const Token& t) {
    // Once a token has failed the rest are skipped. This also protects `substr(pos)` below, which
    // would throw if a failed match had moved `pos` past the end.
    if (!ok) return;
    switch (t.letter) {
      case 0:
        if (IsSpace(t.literal)) {
          // At least one space or tab is required, then the whole run is consumed.
          ok = pos < text.size() && IsSpace(text[pos]);
          while (pos < text.size() && IsSpace(text[pos])) ++pos;
        } else {
          ok = pos < text.size() && text[pos] == t.literal;
          ++pos;
        }
        break;
      case 'y':
        ok = ReadNumber(text, pos, 4, 4, &f.year);
        break;
      case 'M':
        ok = ReadNumber(text, pos, 1, 2, &f.month);
        break;
      case 'd':
        ok = ReadNumber(text, pos, 1, 2, &f.day);
        break;
      case 'H':
        ok = ReadNumber(text, pos, 1, 2, &f.hour);
        break;
      case 'h':
        // Refuses "13 PM". An hour of 0 passes and later counts the same as 12.
        ok = ReadNumber(text, pos, 1, 2, &f.hour) && f.hour <= 12;
        break;
      case 'm':
        ok = ReadNumber(text, pos, 1, 2, &f.minute);
        break;
      case 's':
        ok = ReadNumber(text, pos, 1, 2, &f.second);
        break;
      case 't': {
        const std::string_view rest = text.substr(pos);
        const size_t len = t.count == 1 ? 1 : 2;
        if (rest.size() >= len &&
            EqualsIgnoreCase(rest.substr(0, len), std::string_view("AM").substr(0, len))) {
          f.designator = 0;
        } else if (rest.size() >= len &&
                   EqualsIgnoreCase(rest.substr(0, len), std::string_view("PM").substr(0, len))) {
          f.designator = 1;
        } else {
          ok = false;
        }
        pos += len;
        break;
      }
    }
  };
  ForEachToken(shortDate_, read);
  // Stands for the space FormatDateTime writes between the two patterns.
  read(Token{0, 1, ' '});
  ForEachToken(longTime_, read);
  if (!ok || pos != text.size()) return std::nullopt;

  int hour = f.hour;
  // Taking the hour modulo 12 first makes 12 AM 0 and 12 PM 12, while 1 PM becomes 13. Ranges not
  // checked so far are left to FromParts.
  if (f.designator >= 0) hour = hour % 12 + (f.designator == 1 ? 12 : 0);
  return DateTime::FromParts(f.year, f.month, f.day, hour, f.minute, f.second);
}

std::string Culture::FormatFixed(double value, int decimals) const {
  if (!std::isfinite(value)) return NonFinite(value);
  // A negative count would turn into a huge size in the conversions to size_t further on.
  decimals = std::clamp(decimals, 0, 99);
  std::string intPart, fracPart;
  const bool nonZero = RoundedDigits(value, decimals, &intPart, &fracPart);
  // The sign depends on the rounded digits, so -0.004 with two decimals gives "0.00".
  std::string out = (nonZero && std::signbit(value)) ? "-" : "";
  out += intPart;
  if (decimals > 0) {
    out += decimalSeparator_;
    out += fracPart;
  }
  return out;
}

std::string Culture::FormatInt(long long value, int minDigits) const {
  // A bad width must not become a huge allocation.
  minDigits = std::clamp(minDigits, 1, 1000);
  // Negating in unsigned arithmetic also works for the smallest long long, whose magnitude does
  // not fit the signed type.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
  const int len = static_cast<int>(end - buf);
  std::string out = value < 0 ? "-" : "";
  if (len < minDigits) out.append(static_cast<size_t>(minDigits - len), '0');
  out.append(buf, end);
  return out;
}

// 2.5 gives "3", -2.5 gives "-3" and -0.4 gives "0".
std::string Culture::FormatRounded(double value) const { return FormatFixed(value, 0); }

std::string Culture::FormatShortest(double value) const { return Shortest(value, 15, decimalSeparator_); }

// Stays in float so that to_chars looks for the shortest float text: 0.1f gives "0.1", where
// widening to double first would bring out extra digits.
std::string Culture::FormatShortest(float value) const { return Shortest(value, 7, decimalSeparator_); }

}  // namespace solvane
