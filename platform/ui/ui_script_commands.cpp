// Play-script commands of the UI: clicks through the event system, labels,
// slider drags, gaze clicks, the keyboard and gamepad focus and the states
// of controls.

#include <fmt/format.h>

#include <algorithm>
#include <regex>

#include "platform/input/input.h"
#include "platform/scene/node_lookup.h"
#include "platform/script/commands.h"
#include "platform/ui/event_system.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/viewer/viewer.h"

namespace solvane::ui {

namespace {

using script::Context;
using script::Status;

// The text a label node shows: its own Text or RichLabel, else the first one below it.
const std::string* LabelText(const SceneNode& node, std::string& scratch) {
  // For a Text the result points into the component, for a RichLabel into scratch, so the caller
  // must keep scratch alive for as long as it reads the result.
  auto fromNode = [&](const SceneNode& n) -> const std::string* {
    if (auto* t = n.GetComponent<Text>()) return &t->text;
    if (auto* r = n.GetComponent<RichLabel>()) {
      scratch = r->plainText();
      return &scratch;
    }
    return nullptr;
  };
  if (auto* s = fromNode(node)) return s;
  const std::string* found = nullptr;
  node.Visit(true, [&](const SceneNode& n) {
    // Returning false ends the visit at the first label. Without that, the next node would
    // overwrite found, and one without a label would set it back to null.
    found = fromNode(n);
    return !found;
  });
  return found;
}

// Press and release at the point over two frames, as the mouse would.
Status PressAndRelease(Context& ctx, glm::vec2 point) {
  // The command runs once per frame while it is Pending: call 1 presses, call 2 releases, call 3
  // is Done. The extra frame lets the release be handled before the script goes on. The point is
  // read in call 1 only, so later calls may pass an empty one.
  if (ctx.calls == 1) {
    input::FeedPointer(point);
    input::FeedMouseButton(0, true);
    return Status::Pending;
  }
  if (ctx.calls == 2) {
    input::FeedMouseButton(0, false);
    return Status::Pending;
  }
  return Status::Done;
}

Status ClickNode(Context& ctx, SceneNode* node, std::string_view what) {
  // Once the press is out, the checks are skipped. The click itself may hide, disable or remove
  // the control, and the release still has to be sent, so node may be null from the second call
  // on.
  if (ctx.calls > 1) return PressAndRelease(ctx, {});
  input::Input::Bind(ctx.engine);
  EventSystem* es = EventSystem::current();
  if (!es) return ctx.Fail("no EventSystem in the loaded scenes");
  if (es->gazeMode) return ctx.Fail("the EventSystem is in gaze mode; use gaze-click");
  if (!node) return ctx.Fail(fmt::format("no node '{}'", what));
  // In the stereo view the control is pressed where it lies on the panel, whatever the gaze.
  const PanelScreenScope panelScreen;
  ClickCheck check = CheckClickable(ctx.engine, *node);
  if (!check.ok) return ctx.Fail(check.problem);
  // Set before the press is fed, so that the press already finds the scripted point in place of
  // the gaze.
  if (CurrentGazePointer()) SetScriptedPanelPoint(check.point);
  return PressAndRelease(ctx, check.point);
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(click, "click PATH",
                       "clicks the control at PATH through the event system (pointer to its centre, press, "
                       "release); fails if it is hidden, covered or not interactable") {
  // The path is looked up in the first call only, since the press may take the node away and later
  // calls do not use it.
  return ClickNode(ctx, ctx.calls == 1 ? FindNodeByPath(ctx.engine, ctx.Arg(0)) : nullptr, ctx.Arg(0));
}

SOLVANE_SCRIPT_COMMAND(click_text, "click-text TEXT", "clicks the control whose label shows TEXT") {
  // The text is not searched again after the press: the click may well have changed the label that
  // was matched.
  if (ctx.calls > 1) return ClickNode(ctx, nullptr, {});
  const PanelScreenScope panelScreen;
  const std::string want = ctx.Rest(0);
  // Every control whose label (on itself or below it) shows the text; the first that can be clicked wins.
  std::vector<SceneNode*> controls;
  ctx.engine.ForEachNode(true, [&](SceneNode& n) {
    std::string scratch;
    const std::string* shown = nullptr;
    if (auto* t = n.GetComponent<Text>())
      shown = &t->text;
    else if (auto* r = n.GetComponent<RichLabel>())
      shown = &(scratch = r->plainText());
    if (!shown || *shown != want) return true;
    // Climbs from the label to the nearest node with a click handler, itself included, and stops
    // there. For a label in a button inside a clickable panel, the button is listed and the panel
    // is not.
    for (SceneNode* c = &n; c; c = c->parent()) {
      bool clickable = false;
      for (auto& comp : c->components())
        clickable = clickable || dynamic_cast<IPointerClickHandler*>(comp.get());
      if (!clickable) continue;
      // Two labels with the same text under one control list it once. The list keeps the order of
      // the visit, which decides who wins below.
      if (std::find(controls.begin(), controls.end(), c) == controls.end()) controls.push_back(c);
      break;
    }
    return true;
  });
  if (controls.empty()) return ctx.Fail(fmt::format("no control shows the text '{}'", want));
  std::string firstProblem;
  for (SceneNode* c : controls) {
    ClickCheck check = CheckClickable(ctx.engine, *c);
    // ClickNode repeats the check and adds its own conditions, such as gaze mode, so a control
    // that passes here can still make the command fail. The remaining candidates are not tried
    // then.
    if (check.ok) return ClickNode(ctx, c, c->path());
    // Only the first candidate's problem is kept for the message, even when later ones fail for
    // other reasons.
    if (firstProblem.empty()) firstProblem = check.problem;
  }
  return ctx.Fail(fmt::format("the control showing '{}' cannot be clicked: {}", want, firstProblem));
}

namespace {

enum class Match { Exactly, Contains, NotContains, Regex };

// Looks at the label once and gives its verdict in the same call, without waiting for the text to
// change. A script has to let the frames pass before it expects the new text.
Status ExpectText(Context& ctx, Match match) {
  SceneNode* node = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!node) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  std::string scratch;
  const std::string* shown = LabelText(*node, scratch);
  if (!shown) return ctx.Fail(fmt::format("'{}' has no Text or RichLabel", node->path()));
  const std::string& want = ctx.Arg(1);
  bool ok = false;
  // Words that go between "expected" and the wanted text. An exact match leaves them out: "shows
  // '3', expected '4'" against "shows '3', expected it to contain '4'".
  const char* expected = "";
  switch (match) {
    case Match::Exactly:
      ok = *shown == want;
      break;
    case Match::Contains:
      // An empty TEXT is found at position 0 of every label, so this check passes for it and the
      // opposite one below fails.
      ok = shown->find(want) != std::string::npos;
      expected = "it to contain ";
      break;
    case Match::NotContains:
      ok = shown->find(want) == std::string::npos;
      expected = "it not to contain ";
      break;
    case Match::Regex:
      // The whole text must match; the pattern was checked when the script was read.
      ok = std::regex_match(*shown, std::regex(want));
      expected = "it to match ";
      break;
  }
  if (ok) return Status::Done;
  return ctx.Fail(fmt::format("'{}' shows '{}', expected {}'{}'", node->path(), *shown, expected, want));
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_text, "expect-text PATH TEXT", "the label at PATH shows exactly TEXT") {
  return ExpectText(ctx, Match::Exactly);
}

SOLVANE_SCRIPT_COMMAND(expect_text_contains, "expect-text-contains PATH TEXT",
                       "the label at PATH contains TEXT") {
  return ExpectText(ctx, Match::Contains);
}

SOLVANE_SCRIPT_COMMAND(expect_text_not_contains, "expect-text-not-contains PATH TEXT",
                       "the label at PATH does not contain TEXT") {
  return ExpectText(ctx, Match::NotContains);
}

SOLVANE_SCRIPT_COMMAND(
    expect_text_matches, "expect-text-matches PATH REGEX",
    "the whole text of the label at PATH matches the regular expression REGEX (ECMAScript)") {
  return ExpectText(ctx, Match::Regex);
}

SOLVANE_SCRIPT_COMMAND(
    drag_slider, "drag-slider PATH VALUE",
    "drags the slider at PATH to VALUE: drag begin, the value change, drag end, one frame each") {
  // The node, slider, number and event system are looked up again in each of the three calls, so a
  // slider that goes away during the drag ends the command with an error. A bad number is caught
  // in call 1, before a drag has begun.
  SceneNode* node = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!node) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  auto* slider = node->GetComponent<Slider>();
  if (!slider) return ctx.Fail(fmt::format("'{}' has no Slider", node->path()));
  auto value = ctx.FloatArg(1);
  if (!value) return ctx.Fail(fmt::format("'{}' is not a number", ctx.Arg(1)));
  EventSystem* es = EventSystem::current();
  if (!es) return ctx.Fail("no EventSystem in the loaded scenes");
  switch (ctx.calls) {
    case 1: {
      const PanelScreenScope panelScreen;
      // Asked before the drag begins and not again: listeners of the drag may cover or disable the
      // slider without stopping the later steps.
      ClickCheck check = CheckClickable(ctx.engine, *node, PointerAction::Drag);
      if (!check.ok) return ctx.Fail(check.problem);
      es->SendBeginDrag(*node);
      return Status::Pending;
    }
    case 2:
      // The value is set directly, with no pointer movement between the begin and the end of the
      // drag. The frame in between lets the scene react to the value while the drag is still on.
      slider->SetValue(*value);
      return Status::Pending;
    default:
      es->SendEndDrag(*node);
      return Status::Done;
  }
}

SOLVANE_SCRIPT_COMMAND(gaze_click, "gaze-click",
                       "gazes at the screen centre (in the stereo view: where the head points) and pulls the "
                       "viewer's trigger") {
  if (ctx.calls > 1) return PressAndRelease(ctx, {});
  input::Input::Bind(ctx.engine);
  if (!EventSystem::current()) return ctx.Fail("no EventSystem in the loaded scenes");
  const PanelScreenScope panelScreen;
  const bool stereo = CurrentGazePointer() != nullptr;
  // A gaze that misses the panel becomes kOffPanel, so that the target test below gets a point in
  // either case.
  const glm::vec2 at = stereo ? GazePanelPoint().value_or(kOffPanel) : ScreenRect().center();
  const char* where = stereo ? "under the gaze" : "at the screen centre";
  if (!ClickTargetAt(ctx.engine, at)) {
    // This second raycast serves the message alone: it tells an empty spot from one where the
    // front hit, which is named, has no click target.
    auto hits = RaycastAll(ctx.engine, at);
    return ctx.Fail(hits.empty()
                        ? fmt::format("nothing {} takes pointer hits", where)
                        : fmt::format("'{}' {} is not clickable", hits.front()->node().path(), where));
  }
  return PressAndRelease(ctx, at);
}

SOLVANE_SCRIPT_COMMAND(gaze_at, "gaze-at PATH",
                       "in the stereo view, turns the head so that the gaze rests on the centre of the control "
                       "at PATH on the panel, waiting the frames the camera takes to follow") {
  // All of this is worked out afresh in every call, because the panel, the control and the ray can
  // move between frames. Only the head's rotation carries over from one call to the next.
  const GazePointer* gaze = CurrentGazePointer();
  if (!gaze) return ctx.Fail("no gaze pointer: gaze-at is for the stereo view's panel (head-at for the world)");
  SceneNode* node = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!node) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  const PanelScreenScope panelScreen;
  // A control that takes clicks, or one that takes drags (a slider).
  ClickCheck check = CheckClickable(ctx.engine, *node);
  if (!check.ok) {
    const ClickCheck drag = CheckClickable(ctx.engine, *node, PointerAction::Drag);
    // When neither action is possible, the click's problem is reported, not the drag's.
    if (!drag.ok) return ctx.Fail(check.problem);
    check = drag;
  }
  // A pointer with no gazeRay function and one whose function returns no ray end in the same
  // failure.
  const auto ray = gaze->gazeRay ? gaze->gazeRay() : std::nullopt;
  if (!ray) return ctx.Fail("no head to look from");
  const GazePanel& panel = gaze->panel;
  // The offset from the panel's middle as a share of its size, from -0.5 to 0.5. On a panel of
  // 1000 by 500 pixels the point (750, 250) gives (0.25, 0); with a width of 2 units the target
  // lies 0.5 to the right of the centre.
  const glm::vec2 share = check.point / glm::vec2(panel.pixels) - 0.5f;
  const glm::vec3 target = panel.center + panel.right * (share.x * panel.size.x) + panel.up * (share.y * panel.size.y);
  // Yaw about the vertical and pitch down, as the head command counts them.
  auto angles = [](glm::vec3 d) {
    d = glm::normalize(d);
    // For example, (1, 0, 1) gives yaw 45 and pitch 0, and (0, 1, 1) gives yaw 0 and pitch -45,
    // which is up. The clamp keeps a rounding error just past 1 from turning asin into NaN.
    return glm::vec2(glm::degrees(std::atan2(d.x, d.z)), -glm::degrees(std::asin(std::clamp(d.y, -1.0f, 1.0f))));
  };
  // The camera follows the head a frame later, and a camera turned in the
  // scene bends the head's angles: turn, look again next frame, until the
  // gaze rests within half a pixel of the centre (a slider seeks where it rests).
  const auto at = GazePanelPoint();
  // Tested before turning, so it judges what earlier turns achieved. The first 20 calls may turn
  // the head; call 21 can still succeed here but otherwise gives up.
  if (at && glm::distance(*at, check.point) <= 0.5f) return Status::Done;
  if (ctx.calls > 20)
    return ctx.Fail(at ? fmt::format("the gaze stops at ({:.0f}, {:.0f}), not at the control's centre ({:.0f}, {:.0f})",
                                     at->x, at->y, check.point.x, check.point.y)
                       : std::string("the gaze does not reach the panel"));
  // The yaw difference may go the long way round: from 170 to -170 it is -340. RotateHead wraps
  // the sum, so that lands in the same place as +20.
  const glm::vec2 turn = angles(target - ray->origin) - angles(ray->direction);
  viewer::Viewer::Shared().RotateHead(turn.x, turn.y);
  return Status::Pending;
}

namespace {

// The Selectable on the node at the command's first word, or a failure.
Selectable* SelectableArg(Context& ctx, std::string& problem) {
  // On a null result problem holds the reason, ready for ctx.Fail; otherwise it is left alone.
  SceneNode* node = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!node) {
    problem = fmt::format("no node '{}'", ctx.Arg(0));
    return nullptr;
  }
  auto* s = node->GetComponent<Selectable>();
  if (!s) problem = fmt::format("'{}' is not a control (no Selectable)", node->path());
  return s;
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(
    hover, "hover PATH",
    "moves the pointer to the centre of the control at PATH, without pressing; fails if it "
    "is hidden or covered") {
  SceneNode* node = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!node) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  input::Input::Bind(ctx.engine);
  const ClickCheck check = CheckClickable(ctx.engine, *node);
  if (!check.ok) return ctx.Fail(check.problem);
  // The pointer stays at this point after the command, so the hover lasts until something else
  // moves it.
  input::FeedPointer(check.point);
  return Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_focused, "expect-focused PATH",
                       "the control at PATH has the keyboard and gamepad focus, and its highlight is shown") {
  std::string problem;
  Selectable* s = SelectableArg(ctx, problem);
  if (!s) return ctx.Fail(problem);
  EventSystem* es = EventSystem::current();
  if (!es) return ctx.Fail("no EventSystem in the loaded scenes");
  // A selected control counts only while the focus is shown. With the focus hidden, the failure
  // says that no control has it, even if one is selected.
  Selectable* focus = es->focusShown() ? es->selected() : nullptr;
  if (focus == s) return Status::Done;
  return ctx.Fail(focus ? fmt::format("the focus is on '{}'", focus->node().path())
                        : std::string("no control has the focus shown"));
}

SOLVANE_SCRIPT_COMMAND(expect_control_state,
                       "expect-control-state PATH normal|highlighted|pressed|selected|disabled",
                       "the control at PATH is in that state (its colour transition shows it)") {
  std::string problem;
  Selectable* s = SelectableArg(ctx, problem);
  if (!s) return ctx.Fail(problem);
  std::string now = SelectionStateName(s->currentSelectionState());
  // Only the state's name is lowered, not the script's word, so "Pressed" in a script does not
  // match. The unsigned char matters because tolower is undefined for negative values.
  std::transform(now.begin(), now.end(), now.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ctx.Arg(1) == now) return Status::Done;
  return ctx.Fail(fmt::format("'{}' is {}", s->node().path(), now));
}

SOLVANE_SCRIPT_COMMAND(gamepad_press, "gamepad-press a|b|x|y|up|down|left|right|start",
                       "a gamepad button (up..right: the d-pad) goes down this frame and up the next") {
  namespace pad = input::gamepad;
  static const std::pair<std::string_view, int> kButtons[] = {
      {"a", pad::South},       {"b", pad::East},          {"x", pad::West},
      {"y", pad::North},       {"up", pad::DpadUp},       {"down", pad::DpadDown},
      {"left", pad::DpadLeft}, {"right", pad::DpadRight}, {"start", pad::Start}};
  int button = -1;
  for (const auto& [name, b] : kButtons)
    if (ctx.Arg(0) == name) button = b;
  // An unknown name fails before anything is fed, so it neither connects the gamepad nor changes a
  // button.
  if (button < 0) return ctx.Fail(fmt::format("no gamepad button '{}'", ctx.Arg(0)));
  input::Input::Bind(ctx.engine);
  if (ctx.calls == 1) input::FeedGamepadConnected(true);
  // Call 1 feeds the button down and call 2 feeds it up. Unlike the mouse click, the command is
  // Done in the same call as the release. The gamepad stays connected afterwards.
  input::FeedGamepadButton(button, ctx.calls == 1);
  return ctx.calls == 1 ? Status::Pending : Status::Done;
}

}  // namespace solvane::ui
