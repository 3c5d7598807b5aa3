/*
 * Play-script commands that check which addresses were opened, choose how opening works and feed
 * focus changes. The expectations read the list that OpenURL fills, and a failed one reports that
 * whole list. An address enters the list once it is accepted and before any launch, so the checks
 * work in both URL modes and also count an address whose launch failed.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/os/focus.h"
#include "platform/os/url_opener.h"
#include "platform/script/commands.h"

namespace solvane::os {

namespace {

std::string Listed() {
  const auto opened = OpenedAddresses();
  return opened.empty() ? std::string("nothing was opened")
                        : fmt::format("opened: {}", fmt::join(opened, ", "));
}

// The match is exact: a different letter case or an extra trailing slash makes it another address.
bool WasOpened(const std::string& address) {
  for (const std::string& a : OpenedAddresses())
    if (a == address) return true;
  return false;
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_opened, "expect-opened URL", "the address URL was opened") {
  if (ctx.ArgCount() != 1) return ctx.Fail("expected one address");
  return WasOpened(ctx.Arg(0)) ? script::Status::Done : ctx.Fail(Listed());
}

SOLVANE_SCRIPT_COMMAND(expect_not_opened, "expect-not-opened [URL]",
                       "nothing was opened (or not the address URL)") {
  if (ctx.ArgCount() > 1) return ctx.Fail("expected at most one address");
  // Without an argument the list must be empty. With one, only that address must be absent, and
  // others may have been opened.
  const bool holds = ctx.ArgCount() == 0 ? OpenedAddresses().empty() : !WasOpened(ctx.Arg(0));
  return holds ? script::Status::Done : ctx.Fail(Listed());
}

SOLVANE_SCRIPT_COMMAND(
    url_opener, "url-opener record|missing",
    "record: accepted addresses are only recorded (a headless run's way); missing: opening "
    "one fails, as on a system with no browser or store app to open it") {
  const std::string& what = ctx.Arg(0);
  if (what == "record") {
    SetUrlMode(UrlMode::Record);
  } else if (what == "missing") {
    // A name no system has: the launch fails as it does where no opener is installed.
    SetOpenerProgram("solvane-no-url-opener");
    SetUrlLauncher(nullptr);  // nor has the front end a way of its own (the page's new tab)
    // Record mode would make OpenURL return true before it tries an opener, so the failure can
    // only show in Launch mode. Switching last means the failing opener is already in place.
    SetUrlMode(UrlMode::Launch);
  } else {
    return ctx.Fail(fmt::format("expected record or missing, not '{}'", what));
  }
  return script::Status::Done;
}

// FeedFocus calls the listeners, and on a loss flushes the preferences, before the command
// finishes. Repeating the current state reaches no listener, so "gained" needs a "lost" before it
// to have an effect.
SOLVANE_SCRIPT_COMMAND(focus, "focus lost|gained", "the application goes to the background or comes back") {
  const std::string& what = ctx.Arg(0);
  if (what == "lost")
    FeedFocus(false);
  else if (what == "gained")
    FeedFocus(true);
  else
    return ctx.Fail(fmt::format("expected lost or gained, not '{}'", what));
  return script::Status::Done;
}

}  // namespace solvane::os
