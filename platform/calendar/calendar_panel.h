#pragma once
// The daily-reward calendar's screen: colours each day tile by its state
// (claimed, today's claimable day, locked), names the state on the tile, and
// tells the player what comes next; the claim button looks and is disabled
// while there is nothing to claim. The tiles are the children of `days`, day 1
// first; each has an image and a child "State" label.

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace solvane::ui {
class Button;
class Label;
}  // namespace solvane::ui

namespace solvane::calendar {

class DailyRewardCalendar;

class CalendarPanel : public Behaviour {
  SOLVANE_COMPONENT(CalendarPanel, Behaviour)

 public:
  Ref<DailyRewardCalendar> calendar;
  Ref<SceneNode> days;
  Ref<ui::Label> statusText;
  // Pressable only while a day can be claimed.
  Ref<ui::Button> claimButton;
  Color claimedColor = *Color::FromHex("#2E7D32");
  Color todayColor = *Color::FromHex("#00897B");
  Color lockedColor = *Color::FromHex("#37474F");

  // Up to date from the frame it is shown, so the claim button is never
  // disabled for a day that became claimable while the panel was hidden.
  void OnEnable() override;
  void Update() override;
  // Brings the tiles and the status line up to date with the calendar.
  void Refresh();
};

}  // namespace solvane::calendar
