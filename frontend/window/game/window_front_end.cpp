// Built into the game binary only: makes the window presenter for the run
// loop, feeds its events to input, and adds the play-script commands that
// need the window.

#include <memory>

#include "frontend/render/gl_presenter.h"
#include "frontend/runner.h"
#include "frontend/window/input_bridge.h"
#include "platform/script/commands.h"

namespace solvane {
namespace {

// The window of this run, if there is one; the run loop owns it.
GlPresenter* g_window = nullptr;

std::unique_ptr<Presenter> MakeWindowPresenter(const Options&) {
  auto presenter = std::make_unique<GlPresenter>(DefaultPresenterOptions());
  if (!presenter->ok()) return nullptr;
  auto bridge = std::make_shared<InputBridge>();
  presenter->SetEventCallback([bridge](const WindowEvent& e) { bridge->Feed(e); });
  g_window = presenter.get();
  return presenter;
}

[[maybe_unused]] const bool registered = (SetPresenterFactory(&MakeWindowPresenter), true);

}  // namespace

SOLVANE_SCRIPT_COMMAND(screenshot, "screenshot PATH", "writes the last drawn frame of the window as a PNG") {
  if (!g_window) return ctx.Fail("no window to take a screenshot from (headless run)");
  if (ctx.Arg(0).empty()) return ctx.Fail("no file name given");
  if (!g_window->Screenshot(ctx.Rest(0))) return ctx.Fail("the screenshot could not be written");
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(stereo, "stereo on|off", "shows the window's stereo (viewer) view or the flat one") {
  if (!g_window) return ctx.Fail("no window (headless run)");
  if (ctx.Arg(0) != "on" && ctx.Arg(0) != "off")
    return ctx.Fail("expected on or off, found '" + ctx.Arg(0) + "'");
  g_window->SetStereo(ctx.Arg(0) == "on");
  return script::Status::Done;
}

}  // namespace solvane
