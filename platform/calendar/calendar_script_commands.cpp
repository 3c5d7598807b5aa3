#include <fmt/format.h>

#include <string_view>

#include "platform/calendar/daily_reward_calendar.h"
#include "platform/core/local_clock.h"
#include "platform/script/commands.h"

namespace solvane::calendar {

namespace {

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
  LocalClock::Shared().Advance(TimeSpan::FromSeconds(*seconds));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(calendar_claim, "calendar-claim",
                       "claims today's prize of the scene's daily-reward calendar") {
  DailyRewardCalendar* calendar = DailyRewardCalendar::Instance();
  if (!calendar) return ctx.Fail("the scene has no daily-reward calendar");
  return calendar->ClaimToday() ? script::Status::Done : ctx.Fail("no day is claimable now");
}

SOLVANE_SCRIPT_COMMAND(expect_calendar_day, "expect-calendar-day DAY claimed|claimable|locked",
                       "day DAY of the scene's daily-reward calendar is in that state") {
  DailyRewardCalendar* calendar = DailyRewardCalendar::Instance();
  if (!calendar) return ctx.Fail("the scene has no daily-reward calendar");
  const auto day = ctx.IntArg(0);
  if (!day) return ctx.Fail("expected a day number");
  const char* found = StateName(calendar->StateOfDay(*day));
  return ctx.Arg(1) == found ? script::Status::Done : ctx.Fail(fmt::format("day {} is {}", *day, found));
}

}  // namespace solvane::calendar
