/*
 * Script commands that drive and check the daily-reward calendar. The clock commands change the
 * shared local clock that the calendar takes its date from, so a script can reach another day
 * without waiting; the others claim a prize, compare one day's state or measure the panel's
 * layout. A command ends in Done or in a failure whose message says what was found or expected.
 */
#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "platform/calendar/calendar_panel.h"
#include "platform/calendar/daily_reward_calendar.h"
#include "platform/core/local_clock.h"
#include "platform/core/screen.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"
#include "platform/script/commands.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace solvane::calendar {

namespace {

// Scripts write these same words for expect-calendar-day, so changing one breaks the scripts that
// use it.
const char* StateName(DayState s) {
  switch (s) {
    case DayState::Claimed:
      return "claimed";
    case DayState::Claimable:
      return "claimable";
    case DayState::Locked:
      return "locked";
  }
  return "?";
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(clock_set, "clock-set \"YYYY-MM-DD HH:MM:SS\"",
                       "sets the local clock and freezes it") {
  const std::string text = ctx.Rest(0);
  const auto time = ParseSortableDateTime(text);
  if (!time) return ctx.Fail(fmt::format("'{}' is not a date-time YYYY-MM-DD HH:MM:SS", text));
  LocalClock::Shared().Set(*time);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(clock_advance, "clock-advance DELTA",
                       "moves the local clock on by DELTA seconds (back, if negative)") {
  const auto seconds = ctx.FloatArg(0);
  if (!seconds || ctx.ArgCount() != 1) return ctx.Fail("expected a number of seconds");
  // After a claim at 23:59:50, advancing by 20 passes midnight and opens the next day of the row.
  LocalClock::Shared().Advance(TimeSpan::FromSeconds(*seconds));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(calendar_claim, "calendar-claim",
                       "claims today's prize of the scene's daily-reward calendar") {
  DailyRewardCalendar* calendar = DailyRewardCalendar::Instance();
  if (!calendar) return ctx.Fail("the scene has no daily-reward calendar");
  // ClaimToday stores the claim and raises the prize event before it returns, so Done means the
  // listeners have been called.
  return calendar->ClaimToday() ? script::Status::Done : ctx.Fail("no day was claimed (the log says why)");
}

SOLVANE_SCRIPT_COMMAND(expect_calendar_day, "expect-calendar-day DAY claimed|claimable|locked",
                       "day DAY of the scene's daily-reward calendar is in that state") {
  DailyRewardCalendar* calendar = DailyRewardCalendar::Instance();
  if (!calendar) return ctx.Fail("the scene has no daily-reward calendar");
  const auto day = ctx.IntArg(0);
  if (!day) return ctx.Fail("expected a day number");
  // A day outside the row counts as locked, so day 0, or day 8 of 7, matches that word.
  const char* found = StateName(calendar->StateOfDay(*day));
  return ctx.Arg(1) == found ? script::Status::Done : ctx.Fail(fmt::format("day {} is {}", *day, found));
}

SOLVANE_SCRIPT_COMMAND(
    expect_calendar_on_screen, "expect-calendar-on-screen",
    "every day tile and the claim button of the shown calendar panel lie wholly on the screen (in the stereo "
    "view: on the panel the canvases are drawn on)") {
  // Held to the end of the command, so that the rectangles and the screen size are taken under the
  // same scope.
  const ui::PanelScreenScope panelScreen;
  CalendarPanel* panel = ctx.engine.FindObjectOfType<CalendarPanel>();
  if (!panel || !panel->days) return ctx.Fail("no calendar panel is shown");
  std::vector<const SceneNode*> parts;
  for (const auto& tile : panel->days->children()) parts.push_back(tile.get());
  if (const ui::Button* claim = panel->claimButton.Get()) parts.push_back(&claim->node());
  const float w = float(Screen::width()), h = float(Screen::height());
  for (const SceneNode* part : parts) {
    const ui::Rect r = ui::ScreenRectOf(*part);
    // Half a pixel of slack absorbs rounding: on a screen 1920 wide a right edge of 1920.4 passes
    // and 1920.6 fails.
    if (r.min.x < -0.5f || r.min.y < -0.5f || r.max.x > w + 0.5f || r.max.y > h + 0.5f)
      return ctx.Fail(fmt::format("'{}' lies at ({:.0f}, {:.0f})-({:.0f}, {:.0f}), outside the {}x{} screen",
                                  part->path(), r.min.x, r.min.y, r.max.x, r.max.y, Screen::width(),
                                  Screen::height()));
  }
  return script::Status::Done;
}

}  // namespace solvane::calendar
