#pragma once
// An X display for windowed code where there is none (tests and benchmarks
// on a machine without a screen): starts a private Xvfb server once per
// process and stops it at exit.

#include <string>

namespace solvane {

// True when a display is there or could be started; `why` says what is missing otherwise.
bool EnsureDisplay(std::string* why = nullptr);

}  // namespace solvane
