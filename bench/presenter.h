#pragma once
// One hidden 1280x720 window with the game's renderer, shared by the
// benchmarks that draw frames (a second GL window would only add noise).

#include <string>

namespace solvane {

class GlPresenter;

namespace bench {

// Null when there is no display or no OpenGL 3.3; `why` then says what is missing.
GlPresenter* SharedPresenter(std::string* why);

}  // namespace bench
}  // namespace solvane
