// Play-script commands that feed input: keys, the pointer and the gamepad stick.

#include <fmt/format.h>

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"

namespace solvane::input {

namespace {

using script::Context;
using script::Status;

// Shared first step of the key commands: Input is bound to the script's engine before the name is
// looked up, so the binding is in place before a key is fed. An unknown name comes back empty, and
// the callers then fail without feeding anything.
std::optional<Key> KeyArg(Context& ctx) {
  Input::Bind(ctx.engine);
  return KeyFromName(ctx.Arg(0));
}

std::string UnknownKey(const Context& ctx) { return fmt::format("unknown key '{}'", ctx.Arg(0)); }

}  // namespace

SOLVANE_SCRIPT_COMMAND(key_down, "key-down KEY",
                       "holds KEY down (A-Z, Digit0-9, Space, LeftShift, Up, F1...)") {
  auto key = KeyArg(ctx);
  if (!key) return ctx.Fail(UnknownKey(ctx));
  FeedKey(*key, true);
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(key_up, "key-up KEY", "releases KEY") {
  auto key = KeyArg(ctx);
  if (!key) return ctx.Fail(UnknownKey(ctx));
  FeedKey(*key, false);
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(press, "press KEY", "KEY goes down this frame and up the next") {
  auto key = KeyArg(ctx);
  if (!key) return ctx.Fail(UnknownKey(ctx));
  // The command runs twice. The first call feeds the key down and returns Pending, the second
  // feeds it up and finishes. Feeding both at once would put the press and the release into the
  // same frame's state.
  FeedKey(*key, ctx.calls == 1);
  return ctx.calls == 1 ? Status::Pending : Status::Done;
}

SOLVANE_SCRIPT_COMMAND(pointer, "pointer X Y", "moves the pointer to pixel X, Y (origin bottom-left)") {
  Input::Bind(ctx.engine);
  auto x = ctx.FloatArg(0), y = ctx.FloatArg(1);
  if (!x || !y) return ctx.Fail(fmt::format("expected two numbers, found '{}'", ctx.Rest(0)));
  FeedPointer({*x, *y});
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(mouse_move, "mouse-move X Y",
                       "moves the mouse by X, Y pixels (y up) in one motion, as the mouse moving in the "
                       "window would: the pointer follows and look input sees the motion") {
  Input::Bind(ctx.engine);
  auto x = ctx.FloatArg(0), y = ctx.FloatArg(1);
  if (!x || !y) return ctx.Fail(fmt::format("expected two numbers, found '{}'", ctx.Rest(0)));
  FeedMouseDelta({*x, *y});
  // The motion and the new position are separate events, so both have to be fed. With the pointer
  // at (100, 50), "mouse-move 10 -5" feeds the delta (10, -5) and then the position (110, 45).
  FeedPointer(Input::mousePosition() + glm::vec2(*x, *y));
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(stick, "stick X Y", "holds the gamepad's left stick at X, Y (each -1..1)") {
  Input::Bind(ctx.engine);
  auto x = ctx.FloatArg(0), y = ctx.FloatArg(1);
  if (!x || !y) return ctx.Fail(fmt::format("expected two numbers, found '{}'", ctx.Rest(0)));
  // Index 0 is the left stick. One event is fed and nothing here recentres the stick afterwards,
  // so a script lets go with "stick 0 0".
  FeedGamepadStick(0, {*x, *y});
  return Status::Done;
}

}  // namespace solvane::input
