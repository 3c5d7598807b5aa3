/*
 * Finds the topmost graphic under the pointer and turns its changes from frame to frame into
 * enter, exit, down, up, click and drag calls on the nearest handlers. Update drives it: it
 * raycasts once, then runs Hover, Navigate and the Back key, and last Press, Release or the drag
 * steps. Press records which nodes own the gesture, and the later steps send to those nodes rather
 * than to what lies under the pointer by then. Keyboard focus uses the same hit test through
 * CheckClickable, so it lands where a click or drag would work.
 */
#include "platform/ui/event_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/back_action.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/gaze_pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/selectable.h"
#include "platform/viewer/viewer.h"

namespace solvane::ui {

SOLVANE_REGISTER(EventSystem) {
  t.Field("gazeMode", &EventSystem::gazeMode);
  t.Field("dragThreshold", &EventSystem::dragThreshold);
  t.Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
}

namespace {

// Disabled handlers do not count, so the search in HandlerNode goes on past them to an ancestor.
template <class I>
bool HasHandler(const SceneNode& n) {
  for (auto& c : n.components())
    if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  return false;
}

// The node itself or its nearest ancestor with a live handler of kind I.
template <class I>
SceneNode* HandlerNode(SceneNode* from) {
  for (SceneNode* n = from; n; n = n->parent())
    if (HasHandler<I>(*n)) return n;
  return nullptr;
}

// One of the three drag interfaces is enough, so the node found may take the start of a drag and
// ignore its moves.
SceneNode* DragHandlerNode(SceneNode* from) {
  for (SceneNode* n = from; n; n = n->parent())
    if (HasHandler<IDragHandler>(*n) || HasHandler<IBeginDragHandler>(*n) || HasHandler<IEndDragHandler>(*n))
      return n;
  return nullptr;
}

// Runs `fn` on every live handler of kind I on the node; a handler may change
// the tree, so components are held by reference while it runs.
template <class I, class F>
void Execute(SceneNode* node, F&& fn) {
  if (!node) return;
  std::vector<Ref<Component>> targets;
  for (auto& c : node->components())
    if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  // Each target is looked up and tested again just before its call: one that an earlier handler
  // destroyed or disabled is skipped.
  for (auto& r : targets) {
    Component* c = r.Get();
    if (c && c->isActiveAndEnabled()) fn(*dynamic_cast<I*>(c));
  }
}

SceneNode* TopNode(const Engine& engine, glm::vec2 p) {
  auto hits = RaycastAll(engine, p);
  return hits.empty() ? nullptr : &hits.front()->node();
}

}  // namespace

namespace {

// Empty until SetPointerRayProvider fills it, and an empty function tests false in PointerRayAt.
// It is shared by the whole process, not held per engine.
PointerRayProvider& RayProvider() {
  static PointerRayProvider provider;
  return provider;
}

// Where the ray meets the canvas plane, in canvas units, and how far along it.
std::optional<std::pair<glm::vec2, float>> HitOnPlane(const SceneNode& canvas, const PointerRay& ray) {
  // In the canvas's own space its plane is z = 0. The origin goes in with w = 1 and the direction
  // with w = 0, so the canvas's position shifts the first and not the second.
  const glm::mat4 toLocal = canvas.transform().worldToLocalMatrix();
  const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1));
  const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0));
  // A ray almost parallel to the plane has no usable crossing, and the division below would blow
  // up.
  if (std::fabs(d.z) < 1e-6f) return std::nullopt;
  const float t = -o.z / d.z;
  // A negative t puts the plane behind the ray's origin.
  if (t < 0) return std::nullopt;
  const glm::vec3 p = o + d * t;
  // t is the same in both spaces, so with the world direction's length it gives a world distance
  // whatever the canvas's scale. At scale 0.01, a plane 2 units ahead is 200 away locally, a unit
  // direction grows to 100, and t is still 2. RaycastAll can therefore compare canvases of
  // different scales.
  return std::pair{glm::vec2(p), t * glm::length(ray.direction)};
}

}  // namespace

void SetPointerRayProvider(PointerRayProvider provider) { RayProvider() = std::move(provider); }

std::optional<PointerRay> PointerRayAt(glm::vec2 screenPoint) {
  // An installed provider has the last word: if it returns no ray, the camera is not tried
  // instead.
  if (RayProvider()) return RayProvider()(screenPoint);
  const Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  const Ray ray = camera->ScreenPointToRay(glm::vec3(screenPoint, 0));
  return PointerRay{ray.origin, ray.direction};
}

// Gathers the root canvases the pointer can meet, each with the point in its own units, sorts them
// back to front, collects the hit graphics in that order and reverses the result.
std::vector<Graphic*> RaycastAll(const Engine& engine, glm::vec2 p) {
  struct Target {
    Canvas* canvas;
    glm::vec2 point;  // in the canvas's own space
    bool overlay;
    float distance;
  };
  std::optional<PointerRay> ray;
  // A flag of its own, since an empty ray may also mean that one was asked for and there was none.
  // The ray is computed at most once, and not at all without a world-space canvas that takes
  // raycasts.
  bool rayAsked = false;
  std::vector<Target> targets;
  for (Canvas* canvas : RootCanvases(engine)) {
    SceneNode& n = canvas->node();
    auto* raycaster = n.GetComponent<GraphicRaycaster>();
    if (!raycaster || !raycaster->enabled()) continue;
    if (canvas->renderMode != RenderMode::WorldSpace) {
      targets.push_back({canvas, p, true, 0});
      continue;
    }
    if (!rayAsked) ray = PointerRayAt(p);
    rayAsked = true;
    if (ray)
      if (auto hit = HitOnPlane(n, *ray)) targets.push_back({canvas, hit->first, false, hit->second});
  }
  // Drawing order: world-space canvases far to near, then overlays; sort order first within each.
  std::stable_sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) {
    // The order is the reverse of the result: what sorts last here is hit first. Two overlays with
    // sort orders 0 and 5 stay in that order, and the graphics of 5 come out on top.
    if (a.overlay != b.overlay) return !a.overlay;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    // Of two canvases with equal sort order the nearer one goes last. Exact ties keep the order of
    // RootCanvases, because the sort is stable.
    return a.distance > b.distance;
  });
  std::vector<Graphic*> drawn;
  for (const Target& t : targets) {
    VisitShown(
        t.canvas->node(),
        [&](const SceneNode& n, const Rect& rect, const std::optional<Rect>& clip) {
          // The rectangle, the clip and the point are all in this canvas's units, so the point
          // must be the target's and not the screen point p.
          if (!rect.Contains(t.point) || (clip && !clip->Contains(t.point))) return;
          for (const auto& c : n.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get());
                g && g->enabled() && g->raycastTarget && GroupsBlockRaycasts(n))
              drawn.push_back(g);
        },
        t.point);
  }
  std::reverse(drawn.begin(), drawn.end());
  return drawn;
}

// The topmost hit alone decides: a panel with no click handler on it or above it in the hierarchy
// gives null, even with a button beneath it.
SceneNode* ClickTargetAt(const Engine& engine, glm::vec2 p) {
  return HandlerNode<IPointerClickHandler>(TopNode(engine, p));
}

// Goes through the reasons a press could fail, from the node's own state to a real hit test, and
// stops at the first, so the message names one cause. The point is set only once the node is known
// to have a visible part on a screen-space canvas.
ClickCheck CheckClickable(const Engine& engine, const SceneNode& node, PointerAction action) {
  const bool drag = action == PointerAction::Drag;
  ClickCheck out;
  const std::string path = node.path();
  if (!node.activeInHierarchy()) {
    const SceneNode* hidden = &node;
    // Runs up to the root and keeps the last inactive node found, so the message names the
    // outermost one: the node that has to be activated first.
    for (const SceneNode* n = &node; n; n = n->parent())
      if (!n->activeSelf()) hidden = n;
    out.problem = hidden == &node
                      ? fmt::format("'{}' is hidden (inactive)", path)
                      : fmt::format("'{}' is hidden (its parent '{}' is inactive)", path, hidden->path());
    return out;
  }
  Component* control = nullptr;
  // Handlers on the node itself count, not those of its ancestors. For a drag, a component that
  // takes only the end of one is not enough.
  for (auto& c : node.components()) {
    Component* k = c.get();
    if (drag ? dynamic_cast<IDragHandler*>(k) || dynamic_cast<IBeginDragHandler*>(k)
             : dynamic_cast<IPointerClickHandler*>(k) != nullptr)
      control = k;
  }
  if (!control) {
    out.problem = fmt::format("'{}' has no {} control", path, drag ? "draggable" : "clickable");
    return out;
  }
  if (!control->enabled()) {
    out.problem = fmt::format("{} on '{}' is disabled", control->GetType().name, path);
    return out;
  }
  // Controls that are not Selectables have no interactable state and pass.
  if (auto* s = dynamic_cast<Selectable*>(control); s && !s->IsInteractable()) {
    out.problem = fmt::format("{} '{}' is not interactable", control->GetType().name, path);
    return out;
  }
  SceneNode* root = RootCanvasNodeOf(node);
  if (!root) {
    out.problem = fmt::format("'{}' is not on a canvas", path);
    return out;
  }
  if (root->GetComponent<Canvas>()->renderMode == RenderMode::WorldSpace) {
    out.problem = fmt::format("'{}' is on the world-space canvas '{}'; aim at it and use gaze-click", path,
                              root->path());
    return out;
  }
  if (!root->GetComponent<GraphicRaycaster>()) {
    out.problem = fmt::format("the canvas '{}' of '{}' has no GraphicRaycaster", root->path(), path);
    return out;
  }
  // Under a scroll view only the shown part takes the press.
  const std::optional<Rect> shown = VisibleRectOf(node);
  if (!shown) {
    out.problem = fmt::format("'{}' is scrolled out of view", path);
    return out;
  }
  // The middle of the visible part, not of the whole control: if only the top 40 pixels of a 100
  // pixel button show, the press goes 20 below its top edge.
  out.point = shown->center();
  if (!ScreenRect().Contains(out.point)) {
    out.problem =
        fmt::format("'{}' is off screen (centre at {:.0f}, {:.0f})", path, out.point.x, out.point.y);
    return out;
  }
  SceneNode* top = TopNode(engine, out.point);
  // The same search that Press makes, so the answer fits what a real press would do. It also fails
  // when a child with a handler of its own lies over the centre.
  SceneNode* target = drag ? DragHandlerNode(top) : HandlerNode<IPointerClickHandler>(top);
  if (target != &node) {
    if (!top)
      out.problem = fmt::format("nothing under the centre of '{}' takes pointer hits", path);
    else
      out.problem = fmt::format("'{}' is covered by '{}'", path, top->path());
    return out;
  }
  out.ok = true;
  return out;
}

std::vector<Selectable*> NavigableSelectables(const Engine& engine) {
  std::vector<Selectable*> out;
  engine.ForEachNode(false, [&](SceneNode& n) {
    for (Selectable* s : n.GetComponents<Selectable>()) {
      // These tests come first because CheckClickable raycasts over the canvases for each control
      // that gets that far.
      if (!s->IsActive() || !s->IsInteractable() || !s->navigable) continue;
      const bool drag = dynamic_cast<IPointerClickHandler*>(s) == nullptr;
      if (CheckClickable(engine, n, drag ? PointerAction::Drag : PointerAction::Click).ok) {
        out.push_back(s);
        // A node is listed once, even if it carries several selectables.
        break;
      }
    }
    return true;
  });
  return out;
}

Selectable* FindNeighbour(const std::vector<Selectable*>& candidates, const Selectable& from,
                          MoveDirection direction) {
  // Indexed by MoveDirection, so the rows must keep the order Up, Down, Left, Right; y grows
  // upwards.
  static constexpr glm::vec2 kWays[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const glm::vec2 way = kWays[int(direction)];
  const glm::vec2 start = ScreenRectOf(from.node()).center();
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* c : candidates) {
    if (c == &from) continue;
    const glm::vec2 to = ScreenRectOf(c->node()).center() - start;
    const float ahead = glm::dot(to, way);
    // Drops what lies behind or exactly beside, and also a candidate with the same centre, which
    // keeps the division below from being by zero.
    if (ahead <= 0) continue;
    // The cosine towards the way over the distance: near and straight ahead wins.
    const float score = ahead / glm::dot(to, to);
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

namespace {
Ref<EventSystem>& LastUpdatedRef() {
  static Ref<EventSystem> ref;
  return ref;
}
}  // namespace

EventSystem* EventSystem::lastUpdated() {
  EventSystem* e = LastUpdatedRef().Get();
  return e && e->isActiveAndEnabled() ? e : nullptr;
}

EventSystem* EventSystem::current() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  // The index's first of them that is enabled: a lookup that costs the event systems only.
  return static_cast<EventSystem*>(engine->index().FirstOfType(
      StaticType(), [](const Component* c) { return dynamic_cast<const EventSystem*>(c) && c->enabled(); }));
}

void EventSystem::Awake() { input::Input::Bind(Engine::Current()); }

glm::vec2 EventSystem::pointerPosition() const {
  // A gaze pointer outranks gazeMode. A scripted point comes before the real gaze, and kOffPanel
  // stands in when there is neither.
  if (CurrentGazePointer()) return ScriptedPanelPoint().value_or(GazePanelPoint().value_or(kOffPanel));
  return gazeMode ? ScreenRect().center() : input::Input::mousePosition();
}

bool EventSystem::IsPointerOverUi() const {
  // Update hit-tests under the same scope; without it the two could disagree about what is under
  // the pointer.
  const PanelScreenScope panelScreen;
  return TopNode(Engine::Current(), pointerPosition()) != nullptr;
}

// The delta is measured from lastPosition_, so Update must not move that on until its events are
// sent.
PointerEventData EventSystem::Data(glm::vec2 p) const {
  PointerEventData e;
  e.position = p;
  e.pressPosition = pressPosition_;
  e.delta = p - lastPosition_;
  return e;
}

void EventSystem::Update() {
  // With several event systems live, only the first one acts; otherwise one click would be
  // delivered more than once.
  if (current() != this) return;
  LastUpdatedRef() = Ref<EventSystem>(this);
  using input::Input;
  const Engine& engine = Engine::Current();
  // With a gaze pointer the screen-space canvases are hit as laid out on its panel.
  const PanelScreenScope panelScreen;
  const glm::vec2 p = pointerPosition();
  bool down = Input::GetMouseButtonDown(0);
  bool up = Input::GetMouseButtonUp(0);
  if (gazeMode || CurrentGazePointer()) {
    // The viewer's trigger presses like the left button; the window may send both for one press.
    const bool trigger = viewer::Viewer::Shared().triggerDown();
    if (trigger && !triggerWasDown_ && !Input::GetMouseButton(0)) down = true;
    if (!trigger && triggerWasDown_ && !Input::GetMouseButton(0)) up = true;
    // Recorded even when the mouse button supplied the press, so a held trigger does not count as
    // a new press on a later frame.
    triggerWasDown_ = trigger;
  }
  SceneNode* over = TopNode(engine, p);
  // Runs before Press, so a control is entered before it is pressed, even if the pointer arrives
  // and clicks in one frame.
  Hover(p, over);
  Navigate(engine, p != lastPosition_ || down || Input::GetMouseButtonDown(1));
  // Escape or the gamepad's B: the topmost dialog's way back, as a click on it (back_action.h).
  if (Input::GetKeyDown(input::Key::Escape) || Input::GetGamepadButtonDown(input::gamepad::East))
    if (Button* back = CurrentBackButton(engine)) back->Press();
  if (down || up) {
    // Both can be true in one frame; pressing before releasing still makes that a full click.
    if (down) Press(p, over);
    if (up && pressing_) Release(p, over);
    // A scripted click's point stands in for the gaze until its release has been seen.
    if (up) SetScriptedPanelPoint(std::nullopt);
  } else if (pressing_) {
    const PointerEventData e = Data(p);
    // Measured from where the press began, not per frame: with a threshold of 10, moves of 6 and
    // then 5 the same way start the drag on the second, at 11. A control that handles its own drag
    // keeps its press and can still be clicked on release.
    if (!dragging_ && dragNode_ && glm::length(p - pressPosition_) >= dragThreshold) {
      dragging_ = true;
      // A drag that belongs to something else (a list scrolled from one of its cards) is no press
      // of the control it began on: no click at the release.
      if (dragNode_ != downNode_ && dragNode_ != clickNode_) {
        Execute<IPointerUpHandler>(downNode_.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // With these empty, Release sends neither a second up nor a click.
        downNode_.Reset();
        clickNode_.Reset();
      }
      Execute<IBeginDragHandler>(dragNode_.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    }
    if (dragging_ && p != lastPosition_)
      Execute<IDragHandler>(dragNode_.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
  }
  lastPosition_ = p;
}

// Compares last frame's chain of nodes with the new one and tells only the difference. Moving
// between two buttons of one panel exits the first and enters the second, while the panel hears
// nothing.
void EventSystem::Hover(glm::vec2 p, SceneNode* over) {
  std::vector<Ref<SceneNode>> now;
  for (SceneNode* n = over; n; n = n->parent()) now.emplace_back(n);
  auto holds = [](const std::vector<Ref<SceneNode>>& chain, const Ref<SceneNode>& n) {
    return std::any_of(chain.begin(), chain.end(),
                       [&](const Ref<SceneNode>& c) { return c.Get() == n.Get(); });
  };
  const PointerEventData e = Data(p);
  const std::vector<Ref<SceneNode>> before = std::move(hovered_);
  // Stored before any handler runs, so IsHovering already answers for the new position inside
  // them.
  hovered_ = now;
  for (const Ref<SceneNode>& n : before)
    if (n && !holds(now, n))
      Execute<IPointerExitHandler>(n.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  // Outermost first, as the pointer crosses the panel's edge before the button's.
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (*it && !holds(before, *it))
      Execute<IPointerEnterHandler>(it->Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::Press(glm::vec2 p, SceneNode* over) {
  pressing_ = true;
  dragging_ = false;
  pressPosition_ = p;
  const PointerEventData e = Data(p);
  // The three owners are looked up separately, as they can differ: on a card in a scrolled list,
  // the card may take the press and click while the list takes the drag.
  downNode_ = HandlerNode<IPointerDownHandler>(over);
  clickNode_ = HandlerNode<IPointerClickHandler>(over);
  dragNode_ = DragHandlerNode(over);
  Execute<IPointerDownHandler>(downNode_.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

// The up event goes to the node that was pressed, wherever the pointer is now; the click needs the
// pointer to be back over the same click handler.
void EventSystem::Release(glm::vec2 p, SceneNode* over) {
  const PointerEventData e = Data(p);
  Execute<IPointerUpHandler>(downNode_.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  // Read after the up handlers have run, so a node they destroyed gets no click.
  SceneNode* click = clickNode_.Get();
  if (click && click == HandlerNode<IPointerClickHandler>(over))
    Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  if (dragging_) Execute<IEndDragHandler>(dragNode_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  // Cleared after the handlers, so isDragging still holds during a click that ends a drag.
  pressing_ = dragging_ = false;
  downNode_.Reset();
  clickNode_.Reset();
  dragNode_.Reset();
}

// A hidden control counts as no selection, but the reference stays, so it can be the selection
// again when its panel returns.
Selectable* EventSystem::selected() const {
  Selectable* s = selected_.Get();
  return s && s->IsActive() ? s : nullptr;
}

void EventSystem::SetSelected(Selectable* selectable) { selected_ = Ref<Selectable>(selectable); }

// Sliding off the control ends the pressed state and sliding back on restores it, since the owners
// are kept until the release.
bool EventSystem::IsPressing(const SceneNode& node) const {
  return pressing_ && (downNode_.Get() == &node || clickNode_.Get() == &node) && IsHovering(node);
}

bool EventSystem::IsHovering(const SceneNode& node) const {
  return std::any_of(hovered_.begin(), hovered_.end(),
                     [&](const Ref<SceneNode>& n) { return n.Get() == &node; });
}

// Reads the keys, d-pad and stick as one move, Tab or submit, then acts on the controls that can
// be reached at this moment. The list is rebuilt when needed, not kept, because panels open and
// close between frames.
void EventSystem::Navigate(const Engine& engine, bool pointerUsed) {
  using input::Input;
  using input::Key;
  namespace pad = input::gamepad;
  if (!sendNavigationEvents || gazeMode || CurrentGazePointer()) {
    focusShown_ = false;
    return;
  }
  // The pointer in use hides the focus: a click is not to be followed by a key on another control.
  if (pointerUsed) {
    focusShown_ = false;
    selected_.Reset();
  }
  const glm::vec2 stick = Input::gamepadConnected() ? Input::GetGamepadStick(0) : glm::vec2(0);
  auto stickPast = [](glm::vec2 s, MoveDirection d) {
    constexpr float kPast = 0.5f;
    switch (d) {
      case MoveDirection::Up:
        // Up and Down take the exact diagonal, Left and Right do not, so a stick at (0.6, 0.6)
        // means Up alone.
        return s.y > kPast && s.y >= std::fabs(s.x);
      case MoveDirection::Down:
        return s.y < -kPast && -s.y >= std::fabs(s.x);
      case MoveDirection::Left:
        return s.x < -kPast && -s.x > std::fabs(s.y);
      case MoveDirection::Right:
        return s.x > kPast && s.x > std::fabs(s.y);
    }
    return false;
  };
  auto moved = [&](Key key, int padButton, MoveDirection d) {
    // The stick counts when it crosses the limit, not while it is held: 0.3 to 0.7 moves the
    // focus, 0.7 to 0.9 does not.
    return Input::GetKeyDown(key) || Input::GetGamepadButtonDown(padButton) ||
           (stickPast(stick, d) && !stickPast(lastStick_, d));
  };
  // If several directions arrive in one frame, the last test that holds wins.
  std::optional<MoveDirection> move;
  if (moved(Key::Up, pad::DpadUp, MoveDirection::Up)) move = MoveDirection::Up;
  if (moved(Key::Down, pad::DpadDown, MoveDirection::Down)) move = MoveDirection::Down;
  if (moved(Key::Left, pad::DpadLeft, MoveDirection::Left)) move = MoveDirection::Left;
  if (moved(Key::Right, pad::DpadRight, MoveDirection::Right)) move = MoveDirection::Right;
  // Must follow the tests above, which compare against the previous frame's stick.
  lastStick_ = stick;
  const bool tab = Input::GetKeyDown(Key::Tab);
  const bool back = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
  const bool submit = Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Space) ||
                      Input::GetGamepadButtonDown(pad::South);

  Selectable* current = selected();
  auto reachable = [&](Selectable* s) {
    // The cast gives null for a null control, and s is tested before its first use below, so no
    // selection is a valid argument.
    const bool drag = dynamic_cast<IPointerClickHandler*>(s) == nullptr;
    return s && s->IsInteractable() &&
           CheckClickable(engine, s->node(), drag ? PointerAction::Drag : PointerAction::Click).ok;
  };
  if (!move && !tab && !submit) {
    // The focused control went away with its panel: the focus moves on to what is shown now.
    if (focusShown_ && !reachable(current)) {
      const auto all = NavigableSelectables(engine);
      SetSelected(all.empty() ? nullptr : all.front());
    }
    return;
  }
  // While the focus is hidden, submit presses nothing and falls through to show the focus.
  if (submit && focusShown_ && reachable(current)) {
    current->Submit();
    return;
  }
  const auto all = NavigableSelectables(engine);
  if (all.empty()) {
    SetSelected(nullptr);
    return;
  }
  const auto at = std::find(all.begin(), all.end(), current);
  if (!focusShown_ || at == all.end()) {
    // The first key only shows where the focus is.
    SetSelected(at == all.end() ? all.front() : current);
  } else if (tab) {
    const ptrdiff_t n = ptrdiff_t(all.size()), i = at - all.begin();
    // Wraps at both ends. With three controls, going back from 0 gives -1 % 3 = -1, and adding 3
    // makes it 2; going on from 2 gives 0. The added n is needed because % keeps the sign in C++.
    SetSelected(all[size_t(((back ? i - 1 : i + 1) % n + n) % n)]);
  } else if (move) {
    // With nothing in that direction the focus stays where it is.
    if (Selectable* next = FindNeighbour(all, *current, *move)) SetSelected(next);
  }
  focusShown_ = true;
}

// Closes what is open, since Update will not run to do it: hovered nodes get their exit and a
// running drag its end, both at the last known position.
void EventSystem::OnDisable() {
  const std::vector<Ref<SceneNode>> left = std::move(hovered_);
  hovered_.clear();
  for (const Ref<SceneNode>& n : left) {
    const PointerEventData e = Data(lastPosition_);
    Execute<IPointerExitHandler>(n.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  }
  if (dragging_) {
    const PointerEventData e = Data(lastPosition_);
    Execute<IEndDragHandler>(dragNode_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  }
  pressing_ = dragging_ = false;
}

// Leaves dragging_ alone, so Update sends no moves or end for this drag; SendEndDrag has to close
// it.
void EventSystem::SendBeginDrag(SceneNode& node) {
  const PointerEventData e = Data(pointerPosition());
  Execute<IBeginDragHandler>(DragHandlerNode(&node), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
}

void EventSystem::SendEndDrag(SceneNode& node) {
  const PointerEventData e = Data(pointerPosition());
  Execute<IEndDragHandler>(DragHandlerNode(&node), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
}

}  // namespace solvane::ui
