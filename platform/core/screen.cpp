/*
 * Holds the one process-wide screen state, built on first use.
 */
#include "platform/core/screen.h"

namespace solvane::Screen {

ScreenState& State() {
  static ScreenState state;
  return state;
}

}  // namespace solvane::Screen
