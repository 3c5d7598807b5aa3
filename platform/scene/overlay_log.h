#pragma once
// The on-screen log's interface. The debug overlay implements it; behaviours of
// every module write their lines through `AddOverlayLine` and a typed link to
// it, without including the module the overlay lives in.

#include <string>
#include <string_view>

#include "platform/scene/engine.h"

namespace solvane {

class OverlayLog : public Behaviour {
  SOLVANE_ABSTRACT_COMPONENT(OverlayLog, Behaviour)

  virtual void AddLog(const std::string& line) = 0;
};

// Appends `line` to the linked on-screen log; nothing when there is none.
void AddOverlayLine(const Ref<OverlayLog>& log, std::string_view line);

}  // namespace solvane
