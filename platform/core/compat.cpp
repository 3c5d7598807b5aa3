/*
 * Reads and writes floating-point numbers in the calling style of std::from_chars and
 * std::to_chars, with the C library doing the conversion. Reading finds the end of the number with
 * ScanNumber and gives just that piece to strtof or strtod; writing builds the whole text first,
 * and Put copies it if it fits. The Emscripten build also gets a posix_spawnp that always fails.
 */
#include "platform/core/compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace solvane::compat {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word)
    if (p == last || Lower(*p) != *word) return false;
  return true;
}

// The end of the longest text from `first` that from_chars's general format
// reads, or `first` when there is none.
const char* ScanNumber(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  // The longer word is tried first, or "infinity" would end after "inf".
  if (StartsWithNoCase(p, last, "infinity")) return p + 8;
  if (StartsWithNoCase(p, last, "inf")) return p + 3;
  if (StartsWithNoCase(p, last, "nan")) {
    p += 3;
    // nan(chars): the parenthesised part only when it is closed.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') return q + 1;
    }
    return p;
  }
  int digits = 0;
  while (p != last && IsDigit(*p)) ++p, ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) ++p, ++digits;
  }
  // "5." and ".5" count as numbers; "-", "." and "+5" have no digit where one is needed and are
  // refused.
  if (digits == 0) return first;
  if (p != last && Lower(*p) == 'e') {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    // An exponent counts only with a digit: "1e+" ends after the 1, leaving "e+" unread.
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  return p;
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
  const char* end = ScanNumber(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  // strtod needs a terminated string and would also take more than from_chars does, such as
  // "0x10"; the cut piece holds just the "0" of that.
  const std::string text(first, end);
  errno = 0;
  char* stop = nullptr;
  const T v = [&] {
    if constexpr (sizeof(T) == sizeof(float))
      return std::strtof(text.c_str(), &stop);
    else
      return std::strtod(text.c_str(), &stop);
  }();
  // ERANGE may also be set for a tiny result that is not zero, which is kept. Overflow to infinity
  // and underflow to zero are errors, and value stays as it was.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  // Nothing is written when the text does not fit, and no terminating zero is added when it does.
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

std::string Printf(const char* format, int precision, double value) {
  // The first call only measures; the extra byte takes snprintf's terminating zero and is cut off
  // again.
  const int n = std::snprintf(nullptr, 0, format, precision, value);
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, precision, value);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The shortest "%.*e" text that reads back as `value` (as a T).
template <class T>
std::string ShortestScientific(T value) {
  // 9 and 17 significant digits are enough to bring back any finite float or double, so the last
  // try succeeds if no shorter one did.
  const int maxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  std::string text;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    text = Printf("%.*e", digits - 1, static_cast<double>(value));
    T back = 0;
    if constexpr (sizeof(T) == sizeof(float))
      back = std::strtof(text.c_str(), nullptr);
    else
      back = std::strtod(text.c_str(), nullptr);
    if (back == value) break;
  }
  return text;
}

// The same digits as a plain decimal ("%.*e" text in, fixed text out).
std::string FixedFromScientific(const std::string& sci) {
  const size_t e = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (IsDigit(sci[i])) digits += sci[i];
  // "1.5e+03" gives digits 15 and exponent 3, so two zeros are added for 1500. With exponent -3 it
  // becomes 0.0015, and "1.234e+01" is split after two digits into 12.34.
  const int exponent = std::atoi(sci.c_str() + e + 1);
  const int n = static_cast<int>(digits.size());
  std::string out = negative ? "-" : "";
  if (exponent >= n - 1) {
    out += digits;
    out.append(static_cast<size_t>(exponent - n + 1), '0');
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    out += digits.substr(0, static_cast<size_t>(exponent + 1));
    out += '.';
    out += digits.substr(static_cast<size_t>(exponent + 1));
  }
  return out;
}

template <class T>
std::string Shortest(T value, std::chars_format format) {
  // Infinity and NaN have no exponent text to take apart, and NaN never equals itself in the
  // search for the shortest text.
  if (!std::isfinite(value) || value == 0) {
    if (value == 0)
      return std::signbit(value) ? (format == std::chars_format::scientific ? "-0e+00" : "-0")
                                 : (format == std::chars_format::scientific ? "0e+00" : "0");
    return Printf("%.*g", 1, static_cast<double>(value));
  }
  const std::string sci = ShortestScientific(value);
  if (format == std::chars_format::scientific) return sci;
  const std::string fixed = FixedFromScientific(sci);
  if (format == std::chars_format::fixed) return fixed;
  // A tie goes to the plain form: 10000 is as long as 1e+04 and stays plain, while 100000 becomes
  // 1e+05.
  return fixed.size() <= sci.size() ? fixed : sci;
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Parse(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return Parse(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, double value) {
  return Put(first, last, Shortest(value, std::chars_format::general));
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return Put(first, last, Shortest(value, format));
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision) {
  const char* pattern = format == std::chars_format::fixed        ? "%.*f"
                        : format == std::chars_format::scientific ? "%.*e"
                                                                  : "%.*g";
  return Put(first, last, Printf(pattern, precision, value));
}
// The float overload searches in float: 0.1f gives 0.1, where widening it to double first would
// give 0.10000000149011612.
std::to_chars_result ToChars(char* first, char* last, float value) {
  return Put(first, last, Shortest(value, std::chars_format::general));
}
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
  return Put(first, last, Shortest(value, format));
}

}  // namespace solvane::compat

#if defined(__EMSCRIPTEN__)
#include <spawn.h>

// The page starts no processes: emscripten's libc declares posix_spawnp but
// has none, so starting one fails as a missing program would (the front end
// opens addresses its own way, os::SetUrlLauncher).
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  // posix_spawnp reports failure by its return value, not through errno.
  return ENOSYS;
}
#endif
