#pragma once
// The lines shown over the game, as play scripts see them (expect-overlay):
// the start scene's on-screen debug log and what the front end draws over the
// game for the platform services. Headless runs have them too, though nothing
// is drawn.

#include <string>
#include <vector>

#include "frontend/render/overlay_state.h"

namespace solvane {

class Engine;

// What the front end draws for the services now (the shown ad, the consent
// form, the viewer scan, the ad inspector).
OverlayState CurrentOverlayState();

// The debug log's lines (every DebugLogComponent of the open scenes, shown or
// not), then the front end's overlay lines.
std::vector<std::string> CurrentOverlayLines(const Engine& engine);

}  // namespace solvane
