// Play-script commands of the analytics service. "Sent" means recorded by the
// running analytics service, which the runner starts with the script.

#include <fmt/format.h>

#include <algorithm>

#include "platform/analytics/analytics.h"
#include "platform/script/commands.h"

namespace solvane::analytics {

namespace {

std::string Summary(const std::vector<RecordedEvent>& events) {
  if (events.empty()) return "no event was sent";
  std::string out = "sent:";
  const size_t first = events.size() > 12 ? events.size() - 12 : 0;
  if (first > 0) out += " ...";
  for (size_t i = first; i < events.size(); ++i) out += " " + events[i].name;
  return out;
}

bool WasSent(const std::vector<RecordedEvent>& events, const std::string& name) {
  return std::any_of(events.begin(), events.end(), [&](const RecordedEvent& e) { return e.name == name; });
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_event, "expect-event NAME", "an analytics event NAME was sent") {
  if (ctx.ArgCount() != 1) return ctx.Fail("expected one event name");
  auto events = RecordedEvents();
  if (!WasSent(events, ctx.Arg(0))) return ctx.Fail(Summary(events));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    expect_events, "expect-events NAME...",
    "analytics events with these names were sent in this order (others may come between)") {
  if (ctx.ArgCount() == 0) return ctx.Fail("expected event names");
  auto events = RecordedEvents();
  size_t next = 0;
  for (const auto& e : events)
    if (next < ctx.ArgCount() && e.name == ctx.Arg(next)) ++next;
  if (next < ctx.ArgCount())
    return ctx.Fail(
        fmt::format("\"{}\" not sent after the ones before it; {}", ctx.Arg(next), Summary(events)));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_no_event, "expect-no-event NAME", "no analytics event NAME was sent") {
  if (ctx.ArgCount() != 1) return ctx.Fail("expected one event name");
  auto events = RecordedEvents();
  if (WasSent(events, ctx.Arg(0))) return ctx.Fail(fmt::format("\"{}\" was sent", ctx.Arg(0)));
  return script::Status::Done;
}

}  // namespace solvane::analytics
