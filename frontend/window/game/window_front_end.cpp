// Built into the game binary only: makes the window presenter for the run
// loop, feeds its events to input and to the platform services (focus, the
// viewer's buttons and trigger, the overlays' close buttons, a tap on a
// banner), draws the services' state (the banners, the shown test ad, the
// consent form, the viewer scan, the stereo view while XR runs), and adds the
// play-script commands that need the window.

#include <fmt/format.h>

#include <charconv>
#include <memory>
#include <optional>

#include "frontend/overlay_lines.h"
#include "frontend/record/recorder.h"
#include "frontend/render/gl_presenter.h"
#include "frontend/runner.h"
#include "frontend/window/input_bridge.h"
#include "frontend/window/virtual_display.h"
#include "platform/ads/network.h"
#include "platform/consent/consent_service.h"
#include "platform/input/input.h"
#include "platform/os/focus.h"
#include "platform/os/url_opener.h"
#include "platform/script/commands.h"
#include "platform/viewer/viewer.h"
#include "platform/xr/xr.h"

namespace solvane {
namespace {

class GamePresenter : public GlPresenter {
 public:
  using GlPresenter::GlPresenter;

  // Set by the "stereo" play-script command; otherwise stereo follows XR.
  std::optional<bool> forceStereo;

  void Present(Engine& engine) override {
    SetOverlayState(CurrentOverlayState());
    SetStereo(forceStereo.value_or(xr::StereoActive()));
    GlPresenter::Present(engine);
  }
};

// The window of this run, if there is one; the run loop owns it.
GamePresenter* g_window = nullptr;

// Presses one of the window's own controls; the play-script line that does
// the same, or nothing when the press did nothing (the control had gone).
std::optional<std::string> PressFrontEndButton(const std::string& name) {
  constexpr std::string_view kBannerClick = "banner-click:";
  ads::Network* network = ads::Network::Current();
  if (name.starts_with(kBannerClick)) {
    uint64_t id = 0;
    const std::string_view digits = std::string_view(name).substr(kBannerClick.size());
    std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (!network) return std::nullopt;
    // banner-click taps the banner shown last; another one is named.
    uint64_t last = 0;
    for (const ads::BannerState& b : network->Banners())
      if (b.onScreen()) last = b.id;
    if (!network->ClickBanner(id)) return std::nullopt;
    return id == last ? std::string("banner-click") : "window-button " + name;
  }
  viewer::Viewer& v = viewer::Viewer::Shared();
  if (name == "ad-close") return ads::CloseShownAd() ? std::optional<std::string>("ad-close") : std::nullopt;
  if (name == "consent-close")
    return consent::DismissForm() ? std::optional<std::string>("consent-dismiss") : std::nullopt;
  if (name == "viewer-scan-close") {
    if (!v.scanning()) return std::nullopt;
    v.CancelScan();
    return "window-button " + name;
  }
  if (name.starts_with(kViewerPickPrefix)) {
    size_t index = 0;
    const std::string_view digits = std::string_view(name).substr(std::string_view(kViewerPickPrefix).size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || !v.scanning() || !v.FinishScan(index))
      return std::nullopt;
    return fmt::format("viewer-scan-finish {}", index);
  }
  if (name == "ad-inspector-close")
    return network && network->CloseAdInspector() ? std::optional<std::string>("window-button " + name)
                                                  : std::nullopt;
  if (name == "viewer-close") {
    v.PressClose();
    return "viewer-close";
  }
  if (name == "viewer-gear") {
    v.PressGear();
    return "viewer-gear";
  }
  return std::nullopt;
}

std::unique_ptr<Presenter> MakeWindowPresenter(const Options& options) {
  PresenterOptions po = DefaultPresenterOptions();
  po.window.width = options.width;
  po.window.height = options.height;
  po.window.hidden = options.headless;
  // A headless run draws into a hidden window; a machine without a screen lends it a private one.
  if (options.headless) EnsureDisplay();
  auto presenter = std::make_unique<GamePresenter>(po);
  if (!presenter->ok()) return nullptr;
  if (!options.headless) {
    // A window is a player's session: addresses really open, the scan waits for a pick.
    os::SetUrlMode(os::UrlMode::Launch);
    viewer::Viewer::Shared().scanTimeout = 0;
  }
  auto bridge = std::make_shared<InputBridge>();
  GamePresenter* self = presenter.get();
  auto spaceIsTrigger = std::make_shared<bool>(false);
  // What has an effect of its own goes through the recorder (frontend/record):
  // at once when nobody records, else at the point of the frame a replay does it.
  presenter->SetEventCallback([bridge, self, spaceIsTrigger](const WindowEvent& e) {
    using T = WindowEvent::Type;
    using record::Recorder;
    if (e.type == T::Button)
      return Recorder::WindowAction([name = e.name] { return PressFrontEndButton(name); });
    if (e.type == T::Focus)
      Recorder::WindowAction([down = e.down]() -> std::optional<std::string> {
        os::FeedFocus(down);
        return down ? "focus gained" : "focus lost";
      });
    if (e.type == T::Resize)
      Recorder::WindowAction([size = e.size]() -> std::optional<std::string> {
        return fmt::format("screen-size {} {}", size.x, size.y);
      });
    if (e.type == T::Key && e.down && e.name == "F3") self->SetShowDebugLines(!self->showDebugLines());
    // Back over an overlay closes it as its close control would; nothing beneath sees the key.
    const bool backKey =
        (e.type == T::Key && e.name == "Escape") || (e.type == T::GamepadButton && e.name == "b");
    if (backKey && OverlayCoversGame(CurrentOverlayState())) {
      if (const std::string close = OverlayBackControl(CurrentOverlayState()); e.down && !close.empty())
        Recorder::WindowAction([close] { return PressFrontEndButton(close); });
      return;
    }
    // In the viewer's view the trigger is the space bar or the left mouse button.
    // The space bar is then the trigger only (no jump as well), from its press
    // to its release, whatever the view does in between.
    const bool spaceKey = e.type == T::Key && e.name == "Space";
    if (spaceKey && e.down && self->stereo()) *spaceIsTrigger = true;
    const bool triggerKey = spaceKey && *spaceIsTrigger;
    if (spaceKey && !e.down) *spaceIsTrigger = false;
    // A panel or an ad over the view takes the trigger as it takes a click.
    const bool covered = e.down && OverlayCoversGame(CurrentOverlayState());
    if ((triggerKey || (self->stereo() && e.type == T::MouseButton && e.name == "left")) && !covered)
      Recorder::WindowAction([down = e.down]() -> std::optional<std::string> {
        viewer::Viewer::Shared().SetTriggerDown(down);
        return down ? "trigger down" : "trigger up";
      });
    if (triggerKey) return;
    // Mouse-look (right-button drag) reaches the head through the input state: viewer/tracked_pose.h.
    bridge->Feed(e);
  });
  g_window = self;
  return presenter;
}

[[maybe_unused]] const bool registered = (SetPresenterFactory(&MakeWindowPresenter), true);

}  // namespace

SOLVANE_SCRIPT_COMMAND(screenshot, "screenshot PATH", "writes the last drawn frame of the window as a PNG") {
  if (!g_window) return ctx.Fail("no window to take a screenshot from (headless run)");
  if (ctx.Arg(0).empty()) return ctx.Fail("no file name given");
  if (!g_window->Screenshot(ctx.Rest(0))) return ctx.Fail("the screenshot could not be written");
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(click_at, "click-at X Y",
                       "presses the left mouse button at window pixel X, Y (origin bottom-left) and releases "
                       "it the next frame, as a click in the window would (its controls included)") {
  auto x = ctx.FloatArg(0), y = ctx.FloatArg(1);
  if (!x || !y) return ctx.Fail("expected two numbers, found '" + ctx.Rest(0) + "'");
  WindowEvent e;
  e.mousePosition = {*x, *y};
  // Without a window the events go straight to input, as the window's would after its controls.
  static InputBridge headless;
  // Without a window nothing draws the overlays' controls, but what covers the game still takes the click.
  static bool swallowed = false;
  if (!g_window && ctx.calls == 1) swallowed = OverlayCoversGame(CurrentOverlayState());
  auto send = [&](const WindowEvent& event) {
    if (g_window)
      g_window->Inject(event);
    else if (!swallowed)
      headless.Feed(event);
  };
  if (ctx.calls == 1) {
    input::Input::Bind(ctx.engine);
    e.type = WindowEvent::Type::MouseMotion;
    send(e);
    e.type = WindowEvent::Type::MouseButton;
    e.name = "left";
    e.down = true;
    send(e);
    return script::Status::Pending;
  }
  e.type = WindowEvent::Type::MouseButton;
  e.name = "left";
  e.down = false;
  send(e);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(window_key, "window-key KEY down|up",
                       "presses or releases KEY (its name in the window: Space, Escape, W, ...) through the "
                       "window's own handling before input, as a key in the window would (the stereo view's "
                       "trigger, Back)") {
  if (!g_window) return ctx.Fail("no window (headless run)");
  if (ctx.Arg(1) != "down" && ctx.Arg(1) != "up")
    return ctx.Fail("expected down or up, found '" + ctx.Arg(1) + "'");
  WindowEvent e;
  e.type = WindowEvent::Type::Key;
  e.name = ctx.Arg(0);
  e.down = ctx.Arg(1) == "down";
  input::Input::Bind(ctx.engine);
  g_window->Inject(e);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    window_button, "window-button NAME",
    "presses the window's own control NAME (ad-close, consent-close, viewer-close, "
    "viewer-gear, viewer-scan-close, viewer-pick:N, ad-inspector-close, banner-click:ID) as a click on it "
    "would, with or without a window; fails if the control is not there") {
  if (!PressFrontEndButton(ctx.Arg(0))) return ctx.Fail(fmt::format("no control '{}' to press", ctx.Arg(0)));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(debug_lines, "debug-lines on|off",
                       "draws the rays and lines that physics and behaviours draw for development views, or "
                       "stops (off when a run starts; F3 in a window switches them)") {
  if (!g_window) return ctx.Fail("no window (headless run)");
  if (ctx.Arg(0) != "on" && ctx.Arg(0) != "off")
    return ctx.Fail("expected on or off, found '" + ctx.Arg(0) + "'");
  g_window->SetShowDebugLines(ctx.Arg(0) == "on");
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(stereo, "stereo on|off|auto",
                       "shows the window's stereo (viewer) view or the flat one, or follows XR again") {
  if (!g_window) return ctx.Fail("no window (headless run)");
  if (ctx.Arg(0) == "auto") {
    g_window->forceStereo.reset();
    return script::Status::Done;
  }
  if (ctx.Arg(0) != "on" && ctx.Arg(0) != "off")
    return ctx.Fail("expected on, off or auto, found '" + ctx.Arg(0) + "'");
  g_window->forceStereo = ctx.Arg(0) == "on";
  return script::Status::Done;
}

}  // namespace solvane
