#pragma once
// One hidden 1280x720 window with the game's renderer, shared by the
// benchmarks that draw frames (a second GL window would only add noise).

#include <string>

#include "frontend/render/gl_presenter.h"

namespace solvane {

namespace bench {

// A hidden window without vsync, frame-time line or sound: how every
// benchmark that draws opens the renderer.
PresenterOptions HiddenPresenterOptions();

// Null when there is no display or no OpenGL 3.3; `why` then says what is missing.
GlPresenter* SharedPresenter(std::string* why);

}  // namespace bench
}  // namespace solvane
