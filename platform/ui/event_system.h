#pragma once
// Turns the pointer into UI events: press and release over the same control
// is a click; pressing and moving past the drag threshold is a drag. The
// pointer is the mouse, or in gaze mode the screen centre, or with a gaze
// pointer installed (the stereo view, see gaze_pointer.h) the gaze on its
// panel; in the last two the viewer's trigger presses like mouse button 0.
//
// Hits: the graphics of active screen-space canvases that carry a
// GraphicRaycaster, raycast targets only, topmost first (a higher canvas sort
// order over a lower one, then later in the hierarchy over earlier). The
// topmost hit decides; its nearest ancestor (or itself) with a handler takes
// the event, so a label on a button clicks the button and a panel on top of
// it swallows the click. World-space canvases are hit where the pointer's ray
// (from the camera, see SetPointerRayProvider) meets their plane; overlay
// canvases lie above them, and among them the nearer one wins a tie of sort
// order (the order they are drawn in, see draw_list.h). Graphics under a
// CanvasGroup that lets raycasts through are not hit.
//
// Keyboard and gamepad (flat view only, with sendNavigationEvents): the
// arrows, the d-pad or the left stick move the focus to the nearest control
// in that direction, Tab (Shift+Tab) to the next (previous) one in hierarchy
// order, and Enter, Space or the gamepad's A press the focused control. The
// controls it moves among are those a click could reach (NavigableSelectables).
// The first key shows the focus (on the first control if none had it); using
// the pointer hides it again. When the focused control goes away (its panel
// is hidden) the focus moves to the first control of what is shown now.
//
// Escape and the gamepad's B are Back, in every view: they press the back
// button (back_action.h) of the topmost dialog, if one is in reach.

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/selectable.h"

namespace solvane::ui {

class EventSystem : public Behaviour {
  SOLVANE_COMPONENT(EventSystem, Behaviour)

  bool gazeMode = false;
  float dragThreshold = 10;  // pixels
  bool sendNavigationEvents = false;

  // The first live event system of the loaded scenes, or null.
  static EventSystem* current();
  // The one that handled the pointer in the last frame, if it is still live:
  // what controls ask each frame for their state, without a search of the scenes.
  static EventSystem* lastUpdated();

  glm::vec2 pointerPosition() const;
  bool isDragging() const { return dragging_; }

  // The control with the keyboard and gamepad focus (null: none).
  Selectable* selected() const;
  void SetSelected(Selectable* selectable);
  // The focus is shown: keys or the gamepad moved it, and the pointer has not been used since.
  bool focusShown() const { return focusShown_ && selected(); }
  // The pointer went down on this control and is still over it.
  bool IsPressing(const SceneNode& node) const;
  // The pointer (or the gaze) is over the node or one of its children.
  bool IsHovering(const SceneNode& node) const;
  // A raycast-target graphic lies under the pointer (or the gaze) now: a press
  // there belongs to the UI, not to the game behind it.
  bool IsPointerOverUi() const;

  // Drag events on the drag handler of `node` without moving the pointer (play scripts).
  void SendBeginDrag(SceneNode& node);
  void SendEndDrag(SceneNode& node);

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Exits what the pointer left and enters what it came onto (see pointer_events.h).
  void Hover(glm::vec2 p, SceneNode* over);
  void Press(glm::vec2 p, SceneNode* over);
  void Release(glm::vec2 p, SceneNode* over);
  PointerEventData Data(glm::vec2 p) const;
  void Navigate(const Engine& engine, bool pointerUsed);

  bool pressing_ = false;
  bool triggerWasDown_ = false;
  bool dragging_ = false;
  glm::vec2 pressPosition_{0};
  glm::vec2 lastPosition_{0};
  Ref<SceneNode> downNode_;
  Ref<SceneNode> clickNode_;
  Ref<SceneNode> dragNode_;
  std::vector<Ref<SceneNode>> hovered_;  // the node under the pointer and its ancestors, innermost first
  Ref<Selectable> selected_;
  bool focusShown_ = false;
  glm::vec2 lastStick_{0};
};

struct PointerRay {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};
};
// How a screen point becomes a ray into the world for world-space canvases;
// the stereo view's gaze pointer installs one. Without one the ray runs from
// the main camera through the point; with no main camera either, world-space
// canvases are not hit.
using PointerRayProvider = std::function<std::optional<PointerRay>(glm::vec2 screenPoint)>;
void SetPointerRayProvider(PointerRayProvider provider);
// The pointer's ray at a screen point, as the event system hits world-space canvases with it.
std::optional<PointerRay> PointerRayAt(glm::vec2 screenPoint);

// Raycast-target graphics under a screen point, topmost first.
std::vector<Graphic*> RaycastAll(const Engine& engine, glm::vec2 screenPoint);
// The node that would take a click at the point (null: none).
SceneNode* ClickTargetAt(const Engine& engine, glm::vec2 screenPoint);

// Whether a click (or a drag) on the control at `node` would reach it, and
// where to press.
enum class PointerAction { Click, Drag };
struct ClickCheck {
  bool ok = false;
  std::string problem;  // why not, for messages
  glm::vec2 point{0};   // the centre of its rectangle on screen
};
ClickCheck CheckClickable(const Engine& engine, const SceneNode& node,
                          PointerAction action = PointerAction::Click);

// The controls the keyboard and gamepad move among, in hierarchy order:
// active, interactable selectables that a click (a drag for a slider) would
// reach where they are now: on a screen-space canvas, on screen, uncovered.
std::vector<Selectable*> NavigableSelectables(const Engine& engine);
enum class MoveDirection { Up, Down, Left, Right };
// Where an arrow moves the focus from `from`: the candidate whose centre lies
// that way and is nearest, straight ahead counting more than aside (null: none).
Selectable* FindNeighbour(const std::vector<Selectable*>& candidates, const Selectable& from,
                          MoveDirection direction);

}  // namespace solvane::ui
