// Play-script commands of the UI: clicks through the event system, labels,
// slider drags and gaze clicks.

#include <fmt/format.h>

#include <algorithm>
#include <regex>

#include "platform/input/input.h"
#include "platform/script/commands.h"
#include "platform/ui/event_system.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace solvane::ui {

namespace {

using script::Context;
using script::Status;

// A path from a scene's roots (inactive nodes too), else a node name or
// partial path among the active nodes.
SceneNode* FindNode(Engine& engine, std::string_view path) {
  for (auto& scene : engine.scenes())
    if (SceneNode* n = scene->FindByPath(path)) return n;
  if (SceneNode* n = engine.persistentScene().FindByPath(path)) return n;
  return engine.Find(path);
}

// The text a label node shows: its own Text or RichLabel, else the first one below it.
const std::string* LabelText(const SceneNode& node, std::string& scratch) {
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
    found = fromNode(n);
    return !found;
  });
  return found;
}

// Press and release at the point over two frames, as the mouse would.
Status PressAndRelease(Context& ctx, glm::vec2 point) {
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
  if (CurrentGazePointer()) SetScriptedPanelPoint(check.point);
  return PressAndRelease(ctx, check.point);
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(click, "click PATH",
                       "clicks the control at PATH through the event system (pointer to its centre, press, "
                       "release); fails if it is hidden, covered or not interactable") {
  return ClickNode(ctx, ctx.calls == 1 ? FindNode(ctx.engine, ctx.Arg(0)) : nullptr, ctx.Arg(0));
}

SOLVANE_SCRIPT_COMMAND(click_text, "click-text TEXT", "clicks the control whose label shows TEXT") {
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
    for (SceneNode* c = &n; c; c = c->parent()) {
      bool clickable = false;
      for (auto& comp : c->components())
        clickable = clickable || dynamic_cast<IPointerClickHandler*>(comp.get());
      if (!clickable) continue;
      if (std::find(controls.begin(), controls.end(), c) == controls.end()) controls.push_back(c);
      break;
    }
    return true;
  });
  if (controls.empty()) return ctx.Fail(fmt::format("no control shows the text '{}'", want));
  std::string firstProblem;
  for (SceneNode* c : controls) {
    ClickCheck check = CheckClickable(ctx.engine, *c);
    if (check.ok) return ClickNode(ctx, c, c->path());
    if (firstProblem.empty()) firstProblem = check.problem;
  }
  return ctx.Fail(fmt::format("the control showing '{}' cannot be clicked: {}", want, firstProblem));
}

namespace {

enum class Match { Exactly, Contains, NotContains, Regex };

Status ExpectText(Context& ctx, Match match) {
  SceneNode* node = FindNode(ctx.engine, ctx.Arg(0));
  if (!node) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  std::string scratch;
  const std::string* shown = LabelText(*node, scratch);
  if (!shown) return ctx.Fail(fmt::format("'{}' has no Text or RichLabel", node->path()));
  const std::string& want = ctx.Arg(1);
  bool ok = false;
  const char* expected = "";
  switch (match) {
    case Match::Exactly:
      ok = *shown == want;
      break;
    case Match::Contains:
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
  SceneNode* node = FindNode(ctx.engine, ctx.Arg(0));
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
      ClickCheck check = CheckClickable(ctx.engine, *node, PointerAction::Drag);
      if (!check.ok) return ctx.Fail(check.problem);
      es->SendBeginDrag(*node);
      return Status::Pending;
    }
    case 2:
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
  const glm::vec2 at = stereo ? GazePanelPoint().value_or(kOffPanel) : ScreenRect().center();
  const char* where = stereo ? "under the gaze" : "at the screen centre";
  if (!ClickTargetAt(ctx.engine, at)) {
    auto hits = RaycastAll(ctx.engine, at);
    return ctx.Fail(hits.empty()
                        ? fmt::format("nothing {} takes pointer hits", where)
                        : fmt::format("'{}' {} is not clickable", hits.front()->node().path(), where));
  }
  return PressAndRelease(ctx, at);
}

}  // namespace solvane::ui
