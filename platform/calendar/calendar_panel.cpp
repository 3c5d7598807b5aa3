#include "platform/calendar/calendar_panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/calendar/daily_reward_calendar.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"

namespace solvane::calendar {

SOLVANE_REGISTER(CalendarPanel) {
  t.Field("calendar", &CalendarPanel::calendar);
  t.Field("days", &CalendarPanel::days);
  t.Field("statusText", &CalendarPanel::statusText);
  t.Field("claimedColor", &CalendarPanel::claimedColor);
  t.Field("todayColor", &CalendarPanel::todayColor);
  t.Field("lockedColor", &CalendarPanel::lockedColor);
  t.Method("Refresh", &CalendarPanel::Refresh);
}

namespace {

// Whole hours, so a wait longer than a day (a clock set back) reads as it is.
std::string Wait(TimeSpan span) {
  const int64_t seconds = std::max<int64_t>(0, span.Ticks() / TimeSpan::TicksPerSecond);
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

void CalendarPanel::Update() { Refresh(); }

void CalendarPanel::Refresh() {
  const DailyRewardCalendar* cal = calendar.Get();
  SceneNode* row = days.Get();
  if (!cal || !row) return;
  const std::vector<DayState> states = cal->DayStates();
  const auto& tiles = row->children();
  for (size_t i = 0; i < tiles.size() && i < states.size(); ++i) {
    SceneNode& tile = *tiles[i];
    const DayState s = states[i];
    if (auto* image = tile.GetComponent<ui::Image>())
      image->color = s == DayState::Claimed     ? claimedColor
                     : s == DayState::Claimable ? todayColor
                                                : lockedColor;
    if (SceneNode* state = tile.FindChild("State"))
      if (auto* label = state->GetComponent<ui::Label>())
        label->text = s == DayState::Claimed ? "Claimed" : s == DayState::Claimable ? "Today" : "";
  }
  const int today = cal->claimableDay();
  ui::SetText(statusText, today ? fmt::format("Day {} is ready: claim it!", today)
                                : "Claimed today. Next prize in " + Wait(cal->TimeUntilNextClaim()));
}

}  // namespace solvane::calendar
