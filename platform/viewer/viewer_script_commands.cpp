/*
 * Script commands that work the viewer the way its user would, and one that checks where the gaze
 * lands. They act on the shared Viewer or read the main camera, and answer Done or a failure that
 * says why. The two trigger commands span several calls: the first presses and answers Pending,
 * and a later one releases.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/node_lookup.h"
#include "platform/script/commands.h"
#include "platform/viewer/viewer.h"

namespace solvane::viewer {

namespace {

constexpr double kScriptHoldSeconds = 0.6;

}  // namespace

SOLVANE_SCRIPT_COMMAND(viewer_scan_finish, "viewer-scan-finish [PROFILE]",
                       "ends the viewer's parameter scan with built-in profile PROFILE (default 0)") {
  size_t index = 0;
  if (ctx.ArgCount() > 0) {
    const auto i = ctx.IntArg(0);
    if (!i || *i < 0) return ctx.Fail(fmt::format("'{}' is not a profile number", ctx.Arg(0)));
    index = static_cast<size_t>(*i);
  }
  // Checked before finishing so that a script running the command at the wrong moment gets its own
  // message, apart from a refused profile number.
  if (!Viewer::Shared().scanning()) return ctx.Fail("no parameter scan is under way");
  return Viewer::Shared().FinishScan(index) ? script::Status::Done
                                            : ctx.Fail("the scan could not be finished");
}

SOLVANE_SCRIPT_COMMAND(viewer_close, "viewer-close", "presses the viewer overlay's close button") {
  Viewer::Shared().PressClose();
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(viewer_gear, "viewer-gear", "presses the viewer overlay's gear button") {
  Viewer::Shared().PressGear();
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(viewer_trigger_hold, "viewer-trigger-hold",
                       "holds the viewer's trigger down for 0.6 s, past the long-press time") {
  Viewer& viewer = Viewer::Shared();
  // The press happens on the first call only; later calls just watch the clock. Started at 10.0 s,
  // the trigger is still down at 10.59 s and goes up on the first call at or after 10.6 s.
  if (ctx.calls == 1) {
    viewer.SetTriggerDown(true);
    return script::Status::Pending;
  }
  if (ctx.engine.time().time - ctx.startedAt < kScriptHoldSeconds) return script::Status::Pending;
  viewer.SetTriggerDown(false);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(viewer_trigger_tap, "viewer-trigger-tap",
                       "presses the viewer's trigger for one frame (a tap, not a long press)") {
  Viewer& viewer = Viewer::Shared();
  // Press and release fall in separate calls, so the trigger stays down in the time between them.
  if (ctx.calls == 1) {
    viewer.SetTriggerDown(true);
    return script::Status::Pending;
  }
  viewer.SetTriggerDown(false);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(head, "head YAW PITCH",
                       "turns the head to YAW and PITCH degrees (positive pitch looks down)") {
  const auto yaw = ctx.FloatArg(0);
  const auto pitch = ctx.FloatArg(1);
  // Both numbers must parse and nothing may follow them before the head moves, so a bad line
  // leaves it as it was.
  if (!yaw || !pitch || ctx.ArgCount() != 2)
    return ctx.Fail("expected two numbers: yaw and pitch in degrees");
  Viewer::Shared().SetHeadOrientation(*yaw, *pitch);
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(head_at, "head-at PATH",
                       "turns the head so that the main camera looks at the node at PATH") {
  const Camera* cam = Camera::main();
  if (!cam) return ctx.Fail("no main camera");
  SceneNode* target = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!target) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0)));
  const Transform& eye = cam->transform();
  glm::vec3 d = target->transform().position() - eye.position();
  // A vector this short has no usable direction, and normalising a zero one would give NaN angles.
  if (glm::length(d) < 1e-4f) return ctx.Fail("the camera stands at the node");
  // In the frame the head turns in: the camera's parent.
  if (const Transform* parent = eye.parent()) d = glm::inverse(parent->rotation()) * d;
  d = glm::normalize(d);
  Viewer& viewer = Viewer::Shared();
  // Yaw is 0 along +z and grows towards +x, so a direction with equal x and z gives 45 degrees.
  const float yaw = glm::degrees(std::atan2(d.x, d.z));
  // Negated because positive pitch looks down: a unit direction with y = 0.5 lies 30 degrees up
  // and gives -30. The clamp keeps rounding just past 1 from making asin return NaN.
  const float pitch = -glm::degrees(std::asin(std::clamp(d.y, -1.0f, 1.0f)));
  // RotateHead is given the difference from the present angles: wanting 45 with the head at 30
  // passes 15.
  viewer.RotateHead(yaw - viewer.headYaw(), pitch - viewer.headPitch());
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(
    expect_gaze_hit, "expect-gaze-hit PATH",
    "the ray from the main camera along its view first meets a collider of the node at PATH "
    "(or of a node under it); PATH nothing: it meets no collider") {
  if (ctx.ArgCount() != 1) return ctx.Fail("expected one node path, or nothing");
  const Camera* cam = Camera::main();
  if (!cam) return ctx.Fail("no main camera");
  const Transform& eye = cam->transform();
  // The ray ends at the far clip plane, so a collider beyond what the camera draws counts as no
  // hit.
  const auto hit = Physics::Raycast(eye.position(), eye.forward(), cam->farClipPlane);
  const std::string seen =
      hit ? fmt::format("'{}' at {:.2f} units", hit->node->path(), hit->distance) : std::string("nothing");
  // Handled ahead of the path lookup, so the word is not searched for as a node.
  if (ctx.Arg(0) == "nothing") return hit ? ctx.Fail("the gaze meets " + seen) : script::Status::Done;
  SceneNode* target = FindNodeByPath(ctx.engine, ctx.Arg(0));
  if (!target) return ctx.Fail(fmt::format("no node at '{}'", ctx.Arg(0)));
  // Climbs from the node that was hit, so a hit on a child satisfies its ancestor but a hit on the
  // parent does not satisfy the child. With no hit the loop is skipped and the command fails.
  for (SceneNode* n = hit ? hit->node : nullptr; n; n = n->parent())
    if (n == target) return script::Status::Done;
  return ctx.Fail("the gaze meets " + seen);
}

}  // namespace solvane::viewer
