// The play-script commands a recorded session is written in, beside the ones
// the reader knew already (key-down, pointer, stick, focus, ad-close, ...):
// the session header, frame lengths, the input events that had no command,
// the ad network's drawn answers and the end checks.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "frontend/options.h"
#include "frontend/record/recorder.h"
#include "frontend/record/session.h"
#include "frontend/window/input_bridge.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "platform/viewer/viewer.h"

namespace solvane::record {

namespace {

using script::Context;
using script::Status;

// Gives true for down, false for up and nothing for another word, so a misspelt state is not taken
// for a release.
std::optional<bool> DownUp(const std::string& word) {
  if (word == "down") return true;
  if (word == "up") return false;
  return std::nullopt;
}

}  // namespace

// Applies nothing itself: seed, screen, frame length and clock stay as they are when this line
// runs. A change to what the header holds belongs in ParseSession and SessionLine, which have to
// agree on the words and their order.
SOLVANE_SCRIPT_COMMAND(
    recorded_session, "recorded-session SEED WIDTH HEIGHT SECONDS \"YYYY-MM-DD HH:MM:SS\"",
    "the first line of a recorded session: the run takes its seed (over --seed), its screen "
    "(headless), the first frame's length and the local clock, which then moves on with "
    "the frames; shown ads and the viewer's scan wait for the player, as in a window") {
  // The runner has read it before the run; here it only has to be first.
  ctx.Rest(0);
  return Status::Done;
}

// Takes two calls to finish. With "next-frame 0.02" the first call stores 0.02 through
// SetFrameStep and stays pending, which holds back the lines below it; the second call reports
// done. The stored length then stays in force until another next-frame replaces it.
SOLVANE_SCRIPT_COMMAND(next_frame, "next-frame SECONDS",
                       "ends this frame; the frames from the next one on last SECONDS of game time each (a "
                       "recorded frame's length)") {
  // The same range that ParseSession allows for the first frame's length, so the header and these
  // lines accept the same values.
  const auto seconds = ctx.NumberArg(0, 0, 1);
  if (!seconds)
    return ctx.Fail(fmt::format("'{}' is not a frame's length (seconds from 0 to 1)", ctx.Arg(0)));
  // The step is set on the first call alone; returning Done here would let the following lines run
  // in the frame that this command is meant to end.
  if (ctx.calls == 1) {
    SetFrameStep(float(*seconds));
    return Status::Pending;
  }
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(mouse_button, "mouse-button left|right|middle down|up",
                       "presses or releases a mouse button where the pointer is (input only: not the "
                       "window's own controls)") {
  // The Feed functions take no engine, so the input has to be bound to this run's engine before an
  // event is fed. The other commands here that feed input keep the same order.
  input::Input::Bind(ctx.engine);
  // Buttons are numbered 0 left, 1 right, 2 middle; the last is what remains when the word is
  // neither left nor right.
  const int button = ctx.Arg(0) == "left" ? 0 : ctx.Arg(0) == "right" ? 1 : 2;
  input::FeedMouseButton(button, ctx.Arg(1) == "down");
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(mouse_delta, "mouse-delta X Y",
                       "the mouse moved by X, Y pixels (y up): mouse-look with the right button held, the "
                       "Mouse X and Mouse Y axes") {
  input::Input::Bind(ctx.engine);
  input::FeedMouseDelta({*ctx.FloatArg(0), *ctx.FloatArg(1)});
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(right_stick, "right-stick X Y",
                       "holds the gamepad's right stick at X, Y (each -1..1; it turns the head)") {
  input::Input::Bind(ctx.engine);
  // Stick 1 is the right one. The position is held, so a recording needs a line when the stick
  // moves and another when it returns to 0, 0.
  input::FeedGamepadStick(1, {*ctx.FloatArg(0), *ctx.FloatArg(1)});
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(pad_button, "pad-button NAME down|up",
                       "presses or releases a gamepad button: a, b, x, y, back, guide, start, leftstick, "
                       "rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, lefttrigger, "
                       "righttrigger") {
  input::Input::Bind(ctx.engine);
  const int button = GamepadButtonFromName(ctx.Arg(0));
  // A negative number marks a name that is not in the table; the line fails before an event is
  // fed.
  if (button < 0) return ctx.Fail(fmt::format("unknown gamepad button '{}'", ctx.Arg(0)));
  input::FeedGamepadButton(button, ctx.Arg(1) == "down");
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(pad_connected, "pad-connected yes|no", "a gamepad is connected, or removed") {
  input::Input::Bind(ctx.engine);
  input::FeedGamepadConnected(ctx.Arg(0) == "yes");
  return Status::Done;
}

// Goes straight to the shared viewer instead of through the input feed, so no space bar or mouse
// press is fed to the game along with it.
SOLVANE_SCRIPT_COMMAND(trigger, "trigger down|up",
                       "holds the viewer's trigger down, or lets it go (the space bar or the left mouse "
                       "button in the window's stereo view)") {
  viewer::Viewer::Shared().SetTriggerDown(*DownUp(ctx.Arg(0)));
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(screen_size, "screen-size WIDTH HEIGHT",
                       "the screen (the window) is now WIDTH x HEIGHT pixels, as after a resize") {
  // Both sides are parsed and checked before either is stored, so a bad height cannot leave the
  // new width beside the old height.
  const auto w = ParsePixels(ctx.Arg(0)), h = ParsePixels(ctx.Arg(1));
  if (!w || !h)
    return ctx.Fail(fmt::format("'{} {}' is not a size: width and height from {} to {} pixels", ctx.Arg(0),
                                ctx.Arg(1), kMinPixels, kMaxPixels));
  Screen::State().width = *w;
  Screen::State().height = *h;
  return Status::Done;
}

// Checks the whole line first and queues the answer last, so a line that fails leaves nothing in
// the network's queue. For "ad-answer KIND 1.5 error 3 No fill" the latency is 1.5, the code 3 and
// the message "No fill".
SOLVANE_SCRIPT_COMMAND(
    ad_answer, "ad-answer KIND SECONDS fill|nofill|error [N TEXT...]",
    "the next load of KIND is answered after SECONDS with a fill, no fill or the error N "
    "TEXT, whatever the network's settings (the answers of a recorded session, in order)") {
  ads::Network* network = ads::Network::Current();
  if (!network) return ctx.Fail("no ad network is running");
  const auto kind = ads::ParseAdKind(ctx.Arg(0));
  if (!kind) return ctx.Fail(fmt::format("unknown ad kind \"{}\"", ctx.Arg(0)));
  ads::LoadAnswer answer;
  // Seconds, from an immediate answer up to one day.
  answer.latency = *ctx.NumberArg(1, 0, 86400);
  const std::string& what = ctx.Arg(2);
  if (what == "error") {
    // Five arguments are the least an error needs: kind, seconds, the word error, the code and one
    // word of message.
    if (ctx.ArgCount() < 5) return ctx.Fail("an error answer takes its code and its message: error N TEXT");
    answer.error = ads::LoadAdError(*ctx.IntArg(3), std::string(ads::kErrorDomain), ctx.Rest(4));
  } else if (ctx.ArgCount() > 3) {
    // Extra words after fill or nofill fail the line instead of being dropped: "ad-answer KIND 2
    // fill 3" has four arguments and stops here.
    return ctx.Fail(fmt::format("only an error answer takes a code and a message, not {}", what));
  } else {
    // No fill is not an error: it leaves both the error unset and filled false.
    answer.filled = what == "fill";
  }
  network->QueueAnswer(*kind, std::move(answer));
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_pref_count, "expect-pref-count N", "the store holds exactly N keys") {
  Prefs* prefs = ctx.engine.prefs();
  // A run without a store counts as one with no keys, so "expect-pref-count 0" passes there.
  const auto keys = prefs ? prefs->Keys() : std::vector<std::string>{};
  const int want = *ctx.IntArg(0);
  // Compared once, with no waiting for a later write; the failure lists the keys, which shows
  // which one is extra or absent.
  if (int(keys.size()) == want) return Status::Done;
  return ctx.Fail(fmt::format("the store holds {} key{}: {}", keys.size(), keys.size() == 1 ? "" : "s",
                              fmt::join(keys, ", ")));
}

// Compares the full list of names, so an extra, absent or reordered event fails. With N 0 and no
// names it passes when nothing was sent.
SOLVANE_SCRIPT_COMMAND(expect_sent_events, "expect-sent-events N [NAME...]",
                       "exactly N analytics events were sent since the run began: these, in this order") {
  const int want = *ctx.IntArg(0);
  std::vector<std::string> names;
  for (size_t i = 1; i < ctx.ArgCount(); ++i) names.push_back(ctx.Arg(i));
  // N repeats the number of names as a check on the script line itself: "expect-sent-events 2 a"
  // fails here, before the service is asked.
  if (int(names.size()) != want)
    return ctx.Fail(fmt::format("{} names given for {} events", names.size(), want));
  analytics::Service* service = analytics::Service::Current();
  if (!service) return ctx.Fail("no analytics service is running");
  // Nothing comes back when the full list cannot be given; the check then fails instead of
  // comparing a part of it.
  const auto sent = service->AllEventNames();
  if (!sent)
    return ctx.Fail(
        fmt::format("{} events were sent and the events file cannot give them all", service->SentCount()));
  if (*sent == names) return Status::Done;
  // Counts the names that agree from the start, to report the first difference. Sent a, b, c
  // against expected a, c gives 1, then "b" where "c" was expected. If one list is the start of
  // the other, the shorter side reads as nothing.
  size_t same = 0;
  while (same < sent->size() && same < names.size() && (*sent)[same] == names[same]) ++same;
  return ctx.Fail(fmt::format("{} events were sent; the first {} as expected, then {} where {} was expected",
                              sent->size(), same,
                              same < sent->size() ? "\"" + (*sent)[same] + "\"" : "nothing",
                              same < names.size() ? "\"" + names[same] + "\"" : "nothing"));
}

}  // namespace solvane::record
