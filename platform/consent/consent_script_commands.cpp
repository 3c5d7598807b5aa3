// Play-script commands of the consent service.

#include <fmt/format.h>

#include "platform/consent/consent_service.h"
#include "platform/script/commands.h"

namespace solvane::consent {

// Lets a play script act on the current service: one command sets the simulated geography, the
// other closes the shown form. Each fails with a message when it has nothing to act on.
SOLVANE_SCRIPT_COMMAND(consent_geography, "consent-geography eea|other",
                       "places the user inside or outside the EEA for the next consent update") {
  Service* service = Service::Current();
  if (!service) return ctx.Fail("no consent service is running");
  if (ctx.Arg(0) != "eea" && ctx.Arg(0) != "other")
    return ctx.Fail(fmt::format("expected eea or other, found \"{}\"", ctx.Arg(0)));
  service->SetGeography(ctx.Arg(0) == "eea" ? Geography::EEA : Geography::Other);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(consent_dismiss, "consent-dismiss", "the user dismisses the shown consent form") {
  // DismissForm is also false without a service, so this one message covers both cases.
  if (!DismissForm()) return ctx.Fail("no consent form is shown");
  return script::Status::Done;
}

}  // namespace solvane::consent
