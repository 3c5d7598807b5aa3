#include "bench/presenter.h"

#include <memory>

#include "frontend/render/gl_presenter.h"
#include "frontend/window/virtual_display.h"

namespace solvane::bench {

PresenterOptions HiddenPresenterOptions() {
  PresenterOptions o;
  o.window.hidden = true;
  o.window.vsync = false;
  o.window.resizable = false;
  o.showFrameTime = false;
  o.audio = false;
  return o;
}

GlPresenter* SharedPresenter(std::string* why) {
  static std::string skip;
  // Kept to the end of the process, like the engines that draw through it.
  static GlPresenter* presenter = []() -> GlPresenter* {
    if (!EnsureDisplay(&skip)) return nullptr;
    auto* p = new GlPresenter(HiddenPresenterOptions());
    if (!p->ok()) {
      skip = "no OpenGL 3.3 context";
      delete p;
      return nullptr;
    }
    return p;
  }();
  if (!presenter && why) *why = skip;
  return presenter;
}

}  // namespace solvane::bench
