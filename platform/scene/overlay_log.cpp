/*
 * Passes a line on to the linked log, building the string only when one is there.
 */
#include "platform/scene/overlay_log.h"

namespace solvane {

SOLVANE_REGISTER(OverlayLog) {}

void AddOverlayLine(const Ref<OverlayLog>& log, std::string_view line) {
  if (OverlayLog* l = log.Get()) l->AddLog(std::string(line));
}

}  // namespace solvane
