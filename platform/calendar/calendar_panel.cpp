/*
 * Redraws the calendar from the reward state instead of tracking changes. Refresh runs on enabling
 * and in each Update, reads the day states and the claimable day, and writes them to the tiles,
 * the claim button and the status line. It keeps no state of its own between calls, so a claim or
 * a new day shows at the next refresh.
 */
#include "platform/calendar/calendar_panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/calendar/daily_reward_calendar.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/selectable.h"

namespace solvane::calendar {

SOLVANE_REGISTER(CalendarPanel) {
  t.Field("calendar", &CalendarPanel::calendar);
  t.Field("days", &CalendarPanel::days);
  t.Field("statusText", &CalendarPanel::statusText);
  t.Field("claimButton", &CalendarPanel::claimButton);
  t.Field("claimedColor", &CalendarPanel::claimedColor);
  t.Field("todayColor", &CalendarPanel::todayColor);
  t.Field("lockedColor", &CalendarPanel::lockedColor);
  t.Method("Refresh", &CalendarPanel::Refresh);
}

namespace {

// Hours, minutes and seconds; the calendar never waits more than a day.
std::string Wait(TimeSpan span) {
  // Drops the fraction of a second and holds a negative span at zero: 3725 seconds read 01:02:05.
  const int64_t seconds = std::max<int64_t>(0, span.Ticks() / TimeSpan::TicksPerSecond);
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

void CalendarPanel::OnEnable() { Refresh(); }

void CalendarPanel::Update() { Refresh(); }

void CalendarPanel::Refresh() {
  const DailyRewardCalendar* cal = calendar.Get();
  SceneNode* row = days.Get();
  if (!cal || !row) return;
  const std::vector<DayState> states = cal->DayStates();
  const auto& tiles = row->children();
  // Tiles and days are paired by index as far as both go, so a tile beyond the row keeps the look
  // it had.
  for (size_t i = 0; i < tiles.size() && i < states.size(); ++i) {
    SceneNode& tile = *tiles[i];
    const DayState s = states[i];
    if (auto* image = tile.GetComponent<ui::Image>())
      image->color = s == DayState::Claimed     ? claimedColor
                     : s == DayState::Claimable ? todayColor
                                                : lockedColor;
    // The image and the label are each optional; a tile without one still shows the other.
    if (SceneNode* state = tile.FindChild("State"))
      if (auto* label = state->GetComponent<ui::Label>())
        label->text = s == DayState::Claimed ? "Claimed" : s == DayState::Claimable ? "Today" : "";
  }
  // 0 stands for no claimable day, as real days count from 1.
  const int today = cal->claimableDay();
  if (ui::Button* claim = claimButton.Get()) {
    claim->interactable = today != 0;
    // The caption fades with the button, so a disabled one does not read as a control.
    for (const auto& child : claim->node().children())
      if (auto* caption = child->GetComponent<ui::Label>()) caption->color.a = today != 0 ? 1.0f : 0.45f;
  }
  ui::SetText(statusText, today ? fmt::format("Day {} is ready: claim it!", today)
                                : "Claimed today. Next prize in " + Wait(cal->TimeUntilNextClaim()));
}

}  // namespace solvane::calendar
