// Play-script commands of the analytics service. "Sent" means recorded by the
// running analytics service, which the runner starts with the script.

#include <fmt/format.h>

#include <algorithm>

#include "platform/analytics/analytics.h"
#include "platform/script/commands.h"

namespace solvane::analytics {

namespace {

// The names of the events sent, oldest first: all of them, or an error text
// when older ones are neither in memory nor in the events file.
struct Sent {
  std::vector<std::string> names;
  std::string unknown;
};

Sent SentEvents() {
  Service* s = Service::Current();
  if (!s) return {};
  if (auto names = s->AllEventNames()) return {std::move(*names), {}};
  return {{},
          fmt::format("{} events were sent; only the last {} are kept in memory and the events file "
                      "cannot give the others",
                      s->SentCount(), kKeptEvents)};
}

std::string Summary(const std::vector<std::string>& names) {
  if (names.empty()) return "no event was sent";
  std::string out = "sent:";
  const size_t first = names.size() > 12 ? names.size() - 12 : 0;
  if (first > 0) out += " ...";
  for (size_t i = first; i < names.size(); ++i) out += " " + names[i];
  return out;
}

bool WasSent(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_event, "expect-event NAME", "an analytics event NAME was sent") {
  if (ctx.ArgCount() != 1) return ctx.Fail("expected one event name");
  const Sent sent = SentEvents();
  if (!sent.unknown.empty()) return ctx.Fail(sent.unknown);
  if (!WasSent(sent.names, ctx.Arg(0))) return ctx.Fail(Summary(sent.names));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    expect_events, "expect-events NAME...",
    "analytics events with these names were sent in this order (others may come between)") {
  if (ctx.ArgCount() == 0) return ctx.Fail("expected event names");
  const Sent sent = SentEvents();
  if (!sent.unknown.empty()) return ctx.Fail(sent.unknown);
  size_t next = 0;
  for (const auto& name : sent.names)
    if (next < ctx.ArgCount() && name == ctx.Arg(next)) ++next;
  if (next < ctx.ArgCount())
    return ctx.Fail(
        fmt::format("\"{}\" not sent after the ones before it; {}", ctx.Arg(next), Summary(sent.names)));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_no_event, "expect-no-event NAME", "no analytics event NAME was sent") {
  if (ctx.ArgCount() != 1) return ctx.Fail("expected one event name");
  const Sent sent = SentEvents();
  if (!sent.unknown.empty()) return ctx.Fail(sent.unknown);
  if (WasSent(sent.names, ctx.Arg(0))) return ctx.Fail(fmt::format("\"{}\" was sent", ctx.Arg(0)));
  return script::Status::Done;
}

}  // namespace solvane::analytics
