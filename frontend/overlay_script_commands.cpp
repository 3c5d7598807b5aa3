// Play-script commands that look for a line shown over the game: the start
// scene's debug log and the front end's overlays.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "frontend/overlay_lines.h"
#include "vr/debug_log_component.h"
#include "platform/ads/network.h"
#include "platform/consent/consent_service.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "platform/viewer/viewer.h"

namespace solvane {

// Builds the state anew from the ad, consent and viewer services on each call. Without an ad
// network the banners and the inspector keep their default values.
OverlayState CurrentOverlayState() {
  OverlayState o;
  if (auto shown = ads::CurrentlyShown()) {
    o.ad.shown = true;
    o.ad.kind = std::string(ads::AdKindName(shown->kind));
    o.ad.unitId = shown->adUnitId;
    o.ad.canClose = shown->canClose;
    // Whole seconds are rounded up and held at 1 or more while the ad cannot be closed: 4.2 s left
    // shows 5, and a moment already past shows 1. The 1e-6 keeps a rounding error such as
    // 3.0000001 from showing as 4.
    if (ads::Network* n = ads::Network::Current(); n && !shown->canClose)
      o.ad.closeInSeconds = std::max(1, int(std::ceil(shown->closableAt - n->Now() - 1e-6)));
  }
  if (ads::Network* n = ads::Network::Current())
    for (const ads::BannerState& b : n->Banners())
      if (b.onScreen()) o.banners.push_back({b.id, b.size, b.position, b.adUnitId, b.testAd});
  o.consentFormShown = consent::CurrentForm().has_value();
  const viewer::Viewer& v = viewer::Viewer::Shared();
  o.viewerScanShown = v.scanning();
  if (o.viewerScanShown) {
    const auto& profiles = viewer::BuiltInProfiles();
    for (size_t i = 0; i < profiles.size(); ++i) {
      o.viewerProfiles.push_back(profiles[i].vendor + " " + profiles[i].model);
      if (profiles[i] == v.deviceParams()) o.viewerProfileInUse = int(i);
    }
  }
  if (ads::Network* n = ads::Network::Current()) o.adInspectorShown = n->InspectorOpen();
  return o;
}

std::vector<std::string> CurrentOverlayLines(const Engine& engine) {
  std::vector<std::string> lines;
  engine.ForEachNode(true, [&](SceneNode& n) {
    for (DebugLogComponent* log : n.GetComponents<DebugLogComponent>()) {
      // AddLog ends every line with a newline.
      size_t from = 0;
      // For "a\nb\n" this yields "a" and "b" and leaves from at the end of the text, so no empty
      // last line is added. For "a\nb" the loop yields only "a", and the check after it adds the
      // rest.
      for (size_t end; (end = log->logOutput.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(log->logOutput.substr(from, end - from));
      if (from < log->logOutput.size()) lines.push_back(log->logOutput.substr(from));
    }
    return true;
  });
  for (std::string& l : OverlayLines(CurrentOverlayState())) lines.push_back(std::move(l));
  return lines;
}

namespace {

// Serves both commands by one search: the first line containing the text decides, as a pass when
// it should be present and as a failure quoting that line when it should not. Only the lines at
// the moment of the call count, so a line that comes later needs a wait-until around the command.
script::Status ExpectOverlay(script::Context& ctx, bool present) {
  const std::string text = ctx.Rest(0);
  const auto lines = CurrentOverlayLines(ctx.engine);
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos)
      return present ? script::Status::Done : ctx.Fail(fmt::format("the overlay shows \"{}\"", l));
  if (!present) return script::Status::Done;
  return ctx.Fail(fmt::format("no overlay line contains \"{}\" ({} lines, last: \"{}\")", text, lines.size(),
                              lines.empty() ? "" : lines.back()));
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_overlay, "expect-overlay TEXT...",
                       "a line over the game contains TEXT: the debug log (shown or not) or the front end's "
                       "overlays (ad, consent form, viewer scan, ad inspector)") {
  return ExpectOverlay(ctx, true);
}

SOLVANE_SCRIPT_COMMAND(expect_no_overlay, "expect-no-overlay TEXT...",
                       "no line over the game contains TEXT") {
  return ExpectOverlay(ctx, false);
}

}  // namespace solvane
