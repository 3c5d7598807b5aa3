/*
 * Gives test scripts an expect-xr command that compares the current XR state with one expected
 * word. Running and stopped test the displays, stereo and flat test the view, and any other word
 * fails with the list of accepted ones.
 */
#include <fmt/format.h>

#include "platform/script/commands.h"
#include "platform/xr/xr.h"

namespace solvane::xr {

namespace {

// Goes into the failure message, so a failed expectation shows the state found, for example
// "displays stopped, XR rendering disabled, device ''".
std::string Describe() {
  return fmt::format("displays {}, XR rendering {}, device '{}'", AnyDisplayRunning() ? "running" : "stopped",
                     DeviceSettings::Shared().enabled() ? "enabled" : "disabled",
                     DeviceSettings::Shared().loadedDeviceName());
}

}  // namespace

// running / stopped: the display subsystems; stereo / flat: what the window shows.
SOLVANE_SCRIPT_COMMAND(expect_xr, "expect-xr running|stopped|stereo|flat",
                       "the XR displays run (or not), or the view is stereo (or flat)") {
  const std::string& want = ctx.Arg(0);
  bool holds = false;
  if (want == "running")
    holds = AnyDisplayRunning();
  else if (want == "stopped")
    holds = !AnyDisplayRunning();
  else if (want == "stereo")
    holds = StereoActive();
  else if (want == "flat")
    holds = !StereoActive();
  else
    return ctx.Fail(fmt::format("expected running, stopped, stereo or flat, not '{}'", want));
  return holds ? script::Status::Done : ctx.Fail(Describe());
}

}  // namespace solvane::xr
