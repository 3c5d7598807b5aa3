#pragma once
// Widget events are the engine's control wiring: scene-wired calls to named
// operations first, then listeners added at run time.

#include "platform/scene/event_wiring.h"

namespace solvane::ui {

using solvane::Event;
using solvane::PersistentCall;
template <class T>
using EventOf = solvane::EventOf<T>;

}  // namespace solvane::ui
