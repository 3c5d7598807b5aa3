// Play-script commands for long lists: copies of an entry to make one, and
// whether a control is in view in its scroll view.

#include <fmt/format.h>

#include <algorithm>

#include "platform/scene/node_lookup.h"
#include "platform/script/commands.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"

namespace solvane::ui {

namespace {

int NodeCount(const SceneNode& n) {
  int count = 0;
  n.Visit(true, [&](const SceneNode&) { return ++count > 0; });
  return count;
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(copy_node, "copy-node PATH N",
                       "adds N copies (1 to 5000) of the node at PATH at the end of its parent's children, "
                       "named NAME_1 to NAME_N: a long list built from one entry (as many a frame as the "
                       "engine copies)") {
  SceneNode* original = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!original) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  if (!original->parent()) return ctx.Fail(fmt::format("'{}' has no parent to copy it under", ctx.Arg(0)));
  const auto n = ctx.IntArg(1);
  if (!n || *n < 1 || *n > 5000) return ctx.Fail("N must be 1 to 5000");
  // Copies made so far are found by name, so the command can go on over frames.
  const std::string base = original->name();
  int made = 0;
  while (made < *n && original->parent()->FindChild(fmt::format("{}_{}", base, made + 1))) ++made;
  const int perFrame = std::max(1, Engine::kMaxInstantiatedNodesPerFrame / 2 / NodeCount(*original));
  for (int k = 0; k < perFrame && made < *n; ++k) {
    SceneNode* copy = ctx.engine.Instantiate(*original, original->parent());
    if (!copy) return ctx.Fail(fmt::format("'{}' could not be copied", ctx.Arg(0)));
    copy->SetName(fmt::format("{}_{}", base, ++made));
  }
  return made < *n ? script::Status::Pending : script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_in_view, "expect-in-view PATH yes|no",
                       "yes: the node at PATH shows whole through the scroll views above it; no: none of it "
                       "shows") {
  SceneNode* node = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!node) return ctx.Fail(fmt::format("no node '{}'", ctx.Arg(0)));
  const bool want = ctx.Arg(1) == "yes";
  // In the stereo view the canvases are laid out on the panel, not on the upright screen.
  const PanelScreenScope panelScreen;
  const Rect whole = ScreenRectOf(*node);
  const std::optional<Rect> shown = VisibleRectOf(*node);
  const bool wholeShown =
      shown && shown->width() >= whole.width() - 0.5f && shown->height() >= whole.height() - 0.5f;
  if (want && !wholeShown)
    return ctx.Fail(shown ? fmt::format("'{}' shows only in part", ctx.Arg(0))
                          : fmt::format("'{}' is scrolled out of view", ctx.Arg(0)));
  if (!want && shown) return ctx.Fail(fmt::format("'{}' is in view", ctx.Arg(0)));
  return script::Status::Done;
}

}  // namespace solvane::ui
