#pragma once
// The few standard library pieces the web build's library (emscripten's
// libc++) lacks, so that the game's code is the same for both builds:
// <coroutine> (it has the pre-standard <experimental/coroutine>) and the
// floating-point std::from_chars / std::to_chars. The native build takes the
// standard ones unchanged; the replacements are compiled in both builds so
// that the native tests check them against the standard ones.

#include <charconv>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#include <future>

namespace solvane::compat {

// False where the program has no threads (the web page, which is not
// cross-origin isolated): work meant for a worker runs on the main thread.
inline constexpr bool kHasThreads =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    false;
#else
    true;
#endif

// How std::async starts work meant to run beside the frame: deferred to the
// result's first get() where there are no threads.
inline constexpr std::launch kAsyncLaunch = kHasThreads ? std::launch::async : std::launch::deferred;

// As std::from_chars with the general format: an optional '-', digits with an
// optional point and exponent, or "inf", "infinity", "nan" (any case). No
// leading space or '+'; out of range leaves `value` as it was.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

// As std::to_chars: the shortest text that reads back to the same value,
// scientific, or fixed / scientific with a precision.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision);
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);

}  // namespace solvane::compat

#if defined(__EMSCRIPTEN__)
// emscripten's libc++ declares the integer forms only.
namespace std {
inline from_chars_result from_chars(const char* f, const char* l, double& v) {
  return solvane::compat::FromChars(f, l, v);
}
inline from_chars_result from_chars(const char* f, const char* l, float& v) {
  return solvane::compat::FromChars(f, l, v);
}
inline to_chars_result to_chars(char* f, char* l, double v) { return solvane::compat::ToChars(f, l, v); }
inline to_chars_result to_chars(char* f, char* l, float v) { return solvane::compat::ToChars(f, l, v); }
inline to_chars_result to_chars(char* f, char* l, double v, chars_format fmt) {
  return solvane::compat::ToChars(f, l, v, fmt);
}
inline to_chars_result to_chars(char* f, char* l, float v, chars_format fmt) {
  return solvane::compat::ToChars(f, l, v, fmt);
}
inline to_chars_result to_chars(char* f, char* l, double v, chars_format fmt, int precision) {
  return solvane::compat::ToChars(f, l, v, fmt, precision);
}
}  // namespace std
#endif
