// Play-script commands of the advertising service.

#include <fmt/format.h>

#include "platform/ads/network.h"
#include "platform/os/focus.h"
#include "platform/script/commands.h"

namespace solvane::ads {

namespace {

// Serves as the failure text of the full-screen expectations, so a failed script says what was on
// screen instead.
std::string Describe(const std::optional<ShownAd>& shown) {
  return shown ? fmt::format("{} ad \"{}\" is shown", AdKindName(shown->kind), shown->adUnitId)
               : "no ad is shown";
}

// Banners on screen, the one shown last at the end.
std::vector<BannerState> OnScreen(const Network& network) {
  std::vector<BannerState> out;
  // Copies the states in the order the network lists them; banner_click relies on the last entry
  // being the latest shown.
  for (const BannerState& b : network.Banners())
    if (b.onScreen()) out.push_back(b);
  return out;
}

// Two banners read as: banner "a" at the top, banner "b" at the bottom of the screen. The closing
// words are added once, after the loop.
std::string Describe(const std::vector<BannerState>& banners) {
  if (banners.empty()) return "no banner is on screen";
  std::string out;
  for (const BannerState& b : banners)
    out += fmt::format("{}banner \"{}\" at the {}", out.empty() ? "" : ", ", b.adUnitId,
                       AdPositionName(b.position));
  return out + " of the screen";
}

}  // namespace

// Arguments are parsed into `kind` and `change` first and applied by a single Configure at the
// end, so a command with a bad argument fails without altering any setting.
SOLVANE_SCRIPT_COMMAND(
    ad_network,
    "ad-network KIND fill|nofill|error \"text\"|latency SECONDS|duration SECONDS|showfail|showok|reward "
    "yes|no",
    "sets how the simulated ad network answers KIND (banner, interstitial, rewarded, "
    "rewarded-interstitial, app-open or all); duration is how long a shown ad runs before it can be "
    "closed") {
  Network* network = Network::Current();
  if (!network) return ctx.Fail("no ad network is running");
  std::optional<AdKind> kind;
  // For "all", `kind` stays empty and is handed to Configure that way; any other word must be a
  // known kind.
  if (ctx.Arg(0) != "all") {
    kind = ParseAdKind(ctx.Arg(0));
    if (!kind) return ctx.Fail(fmt::format("unknown ad kind \"{}\"", ctx.Arg(0)));
  }
  const std::string& option = ctx.Arg(1);
  std::function<void(AdKindSettings&)> change;
  if (option == "fill" || option == "nofill") {
    const float rate = option == "fill" ? 1.0f : 0.0f;
    // Clearing the error matters as much as the rate: both "fill" and "nofill" end an earlier
    // "error" setting. "error" itself leaves the rate as it was.
    change = [rate](AdKindSettings& k) {
      k.fillRate = rate;
      k.error.clear();
    };
  } else if (option == "error") {
    // An empty message is refused because an empty `error` is what "fill" and "nofill" store to
    // remove the error.
    if (ctx.ArgCount() < 3 || ctx.Arg(2).empty()) return ctx.Fail("error needs the error's message");
    // The lambda owns a copy of the text, as the other branches capture their values, so it does
    // not depend on the script's arguments.
    change = [text = ctx.Arg(2)](AdKindSettings& k) { k.error = text; };
  } else if (option == "latency" || option == "duration") {
    auto seconds = ctx.FloatArg(2);
    // An argument that yields no number is caught before the value is read; zero is accepted,
    // negative seconds are not.
    if (!seconds || *seconds < 0)
      return ctx.Fail(fmt::format("{} needs seconds, found \"{}\"", option, ctx.Arg(2)));
    // Exactly kMaxSettingSeconds still passes; only larger values are refused, with the limit in
    // the message.
    if (*seconds > kMaxSettingSeconds)
      return ctx.Fail(
          fmt::format("{} needs at most {} seconds, found \"{}\"", option, kMaxSettingSeconds, ctx.Arg(2)));
    if (option == "latency")
      change = [s = *seconds](AdKindSettings& k) { k.latency = s; };
    else
      change = [s = *seconds](AdKindSettings& k) { k.showSeconds = s; };
  } else if (option == "showfail" || option == "showok") {
    // The flag is the failure, so "showfail" stores true and "showok" false.
    change = [fails = option == "showfail"](AdKindSettings& k) { k.showFails = fails; };
  } else if (option == "reward") {
    // Checked against both words, so a misspelt "yes" fails instead of quietly turning the reward
    // off.
    if (ctx.Arg(2) != "yes" && ctx.Arg(2) != "no")
      return ctx.Fail(fmt::format("reward needs yes or no, found \"{}\"", ctx.Arg(2)));
    change = [grant = ctx.Arg(2) == "yes"](AdKindSettings& k) { k.reward = grant; };
  } else {
    return ctx.Fail(fmt::format("unknown ad-network setting \"{}\"", option));
  }
  network->Configure(kind, change);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(ad_autoclose, "ad-autoclose yes|no",
                       "whether a shown full-screen ad (and the inspector) closes itself once its duration "
                       "is over; a headless run starts with yes, a window with no") {
  Network* network = Network::Current();
  if (!network) return ctx.Fail("no ad network is running");
  if (ctx.Arg(0) != "yes" && ctx.Arg(0) != "no")
    return ctx.Fail(fmt::format("expected yes or no, found \"{}\"", ctx.Arg(0)));
  // Applies to the network as a whole, not to one kind of ad as the ad-network settings can.
  network->SetAutoClose(ctx.Arg(0) == "yes");
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(ad_close, "ad-close", "closes the shown full-screen ad") {
  // Closing with nothing shown is a failure, so a script notices when the ad it meant to close
  // never appeared.
  if (!CloseShownAd()) return ctx.Fail("no ad is shown");
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_ad_shown, "expect-ad-shown KIND", "a full-screen ad of KIND is shown") {
  auto kind = ParseAdKind(ctx.Arg(0));
  if (!kind) return ctx.Fail(fmt::format("unknown ad kind \"{}\"", ctx.Arg(0)));
  // Read once, so the test and the failure text speak of the same ad.
  auto shown = CurrentlyShown();
  // With an interstitial "x" up, expecting a rewarded ad fails with: interstitial ad "x" is shown.
  // The empty case is tested first, before `kind` is read.
  if (!shown || shown->kind != *kind) return ctx.Fail(Describe(shown));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_no_ad_shown, "expect-no-ad-shown", "no full-screen ad is shown") {
  auto shown = CurrentlyShown();
  if (shown) return ctx.Fail(Describe(shown));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_banner_shown, "expect-banner-shown [POSITION]",
                       "a loaded banner is on screen (at POSITION: top, bottom, top-left, top-right, "
                       "bottom-left, bottom-right or center)") {
  Network* network = Network::Current();
  if (!network) return ctx.Fail("no ad network is running");
  // Stays empty when no position is given, and then any banner on screen satisfies the check.
  std::optional<AdPosition> position;
  if (ctx.ArgCount() > 0) {
    position = ParseAdPosition(ctx.Arg(0));
    if (!position) return ctx.Fail(fmt::format("unknown banner position \"{}\"", ctx.Arg(0)));
  }
  const auto banners = OnScreen(*network);
  // One match is enough, whatever other banners are up; the failure text lists them all.
  for (const BannerState& b : banners)
    if (!position || b.position == *position) return script::Status::Done;
  return ctx.Fail(Describe(banners));
}

SOLVANE_SCRIPT_COMMAND(expect_no_banner_shown, "expect-no-banner-shown", "no banner is on screen") {
  Network* network = Network::Current();
  // Without a running network there are no banners, so this passes, whereas expect-banner-shown
  // fails.
  const auto banners = network ? OnScreen(*network) : std::vector<BannerState>{};
  if (!banners.empty()) return ctx.Fail(Describe(banners));
  return script::Status::Done;
}

// Headless there is no window to tap; this is the tap the window turns into a click.
SOLVANE_SCRIPT_COMMAND(banner_click, "banner-click",
                       "taps the banner on screen (the one shown last), as a click on it in the window") {
  Network* network = Network::Current();
  if (!network) return ctx.Fail("no ad network is running");
  const auto banners = OnScreen(*network);
  // The list must be known to hold a banner before back() is called. A click the network turns
  // down is reported in the same words as an empty screen.
  if (banners.empty() || !network->ClickBanner(banners.back().id)) return ctx.Fail("no banner is on screen");
  return script::Status::Done;
}

// Through the OS focus, so that everything that follows focus hears of it.
SOLVANE_SCRIPT_COMMAND(app_background, "app-background", "the application goes to the background") {
  // Feeds a loss of focus, and app-foreground its return, so a script should pair the two to
  // resume the application.
  os::FeedFocus(false);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(app_foreground, "app-foreground", "the application comes back to the foreground") {
  os::FeedFocus(true);
  return script::Status::Done;
}

}  // namespace solvane::ads
