/*
 * Queues input events under a lock as they are fed and replays them, in order, into one state that
 * the getters read. Push appends to the pending list and tells the observer; Sample takes the
 * whole list, clears the per-frame flags, applies the events and then moves the smoothed axes.
 * Bind makes an engine's input stage do the sampling, with a token that silences earlier bindings.
 * Feeding may come from another thread, but the state and the settings are read and written
 * without the lock, so sampling and queries must share one thread.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane::input {

namespace {

// Indexed by int(key), and KeyFromName casts a matching index back to a Key, so the order must
// follow the enum exactly. A missing entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {"A",
                                                               "B",
                                                               "C",
                                                               "D",
                                                               "E",
                                                               "F",
                                                               "G",
                                                               "H",
                                                               "I",
                                                               "J",
                                                               "K",
                                                               "L",
                                                               "M",
                                                               "N",
                                                               "O",
                                                               "P",
                                                               "Q",
                                                               "R",
                                                               "S",
                                                               "T",
                                                               "U",
                                                               "V",
                                                               "W",
                                                               "X",
                                                               "Y",
                                                               "Z",
                                                               "Digit0",
                                                               "Digit1",
                                                               "Digit2",
                                                               "Digit3",
                                                               "Digit4",
                                                               "Digit5",
                                                               "Digit6",
                                                               "Digit7",
                                                               "Digit8",
                                                               "Digit9",
                                                               "Space",
                                                               "Enter",
                                                               "Escape",
                                                               "Backspace",
                                                               "Tab",
                                                               "LeftShift",
                                                               "RightShift",
                                                               "LeftAlt",
                                                               "RightAlt",
                                                               "LeftControl",
                                                               "RightControl",
                                                               "Up",
                                                               "Down",
                                                               "Left",
                                                               "Right",
                                                               "F1",
                                                               "F2",
                                                               "F3",
                                                               "F4",
                                                               "F5",
                                                               "F6",
                                                               "F7",
                                                               "F8",
                                                               "F9",
                                                               "F10",
                                                               "F11",
                                                               "F12"};

struct KeyEvent {
  Key key;
  bool down;
};
struct MouseButtonEvent {
  int button;
  bool down;
};
struct PointerEvent {
  glm::vec2 position;
};
struct MouseDeltaEvent {
  glm::vec2 delta;
};
// Holds what was fed, unchecked: Sample drops a bad stick number and clamps the value to -1..1.
struct StickEvent {
  int stick;
  glm::vec2 value;
};
struct PadButtonEvent {
  int button;
  bool down;
};
struct PadConnectedEvent {
  bool connected;
};
using InputEvent = std::variant<KeyEvent, MouseButtonEvent, PointerEvent, MouseDeltaEvent, StickEvent,
                                PadButtonEvent, PadConnectedEvent>;

// Held / went down / went up this frame, for one bank of buttons.
template <int N>
struct Buttons {
  // `held` lasts from frame to frame; `down` and `up` live for one frame and are cleared by
  // BeginFrame.
  std::array<bool, N> held{}, down{}, up{};
  void BeginFrame() {
    down.fill(false);
    up.fill(false);
  }
  // Records an edge only when the held state changes, so a repeated key-down does not count as a
  // new press. A press and release within one frame end with `held` false but `down` and `up` both
  // true, so a quick tap is still seen. Numbers out of range are ignored.
  void Apply(int i, bool isDown) {
    if (i < 0 || i >= N) return;
    if (isDown && !held[i]) down[i] = true;
    if (!isDown && held[i]) up[i] = true;
    held[i] = isDown;
  }
  static bool At(const std::array<bool, N>& a, int i) { return i >= 0 && i < N && a[i]; }
};

struct State {
  Buttons<kKeyCount> keys;
  Buttons<kMouseButtonCount> mouse;
  Buttons<gamepad::kButtonCount> pad;
  glm::vec2 pointer{0};
  // The sum of the motion events of one frame, where `pointer` keeps the last position across
  // frames.
  glm::vec2 delta{0};
  std::array<glm::vec2, 2> sticks{};
  bool padConnected = false;
  bool padUsed = false;
  bool keyboardMouseUsed = false;
  float horizontal = 0;  // smoothed key axes
  float vertical = 0;
};

struct Service {
  std::mutex mutex;  // guards `pending` only: feeding may come from the window's event thread
  std::vector<InputEvent> pending;
  std::function<void(const FedEvent&)> observer;  // guarded by `mutex` too
  State state;
  AxisSettings settings;
  Engine* boundEngine = nullptr;
  std::weak_ptr<int> boundToken;  // expires with the engine's system
  // Null until a step is set. The bound system loads it once per sample, so the pointer it tests
  // is the one it calls.
  std::atomic<void (*)(Engine&)> afterSample{nullptr};
};

// Built on first use, which the language makes thread-safe, so an event may be fed before any
// engine is bound.
Service& S() {
  static Service s;
  return s;
}

// The observer is called with the mutex held, so it sees events in the order they are queued. It
// must not feed an event or change the observer itself: the mutex is not recursive.
void Push(InputEvent e, FedEvent fed) {
  std::lock_guard lock(S().mutex);
  S().pending.push_back(e);
  if (S().observer) S().observer(fed);
}

// Lands exactly on `to` once it is within one step, so the value never overshoots: from 0.98 to 1
// with a step of 0.05 gives 1, not 1.03.
float MoveTowards(float from, float to, float step) {
  if (std::fabs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

// Moves a key axis by one frame: at `sensitivity` towards a pressed direction, at `gravity` back
// to 0 when no direction is pressed or both are.
float Smooth(float value, float target, float dt, const AxisSettings& s) {
  if (target != 0) {
    // With a sensitivity of 3 and dt 0.1, a value of -0.6 and a target of 1 give 0.3 with snap and
    // -0.3 without.
    if (s.snap && value != 0 && (value > 0) != (target > 0)) value = 0;
    return MoveTowards(value, target, s.sensitivity * dt);
  }
  return MoveTowards(value, 0, s.gravity * dt);
}

// Rescales what lies beyond the dead zone so that the output starts from 0 at its edge instead of
// jumping: with 0.19, an input of 0.595 gives 0.405 / 0.81 = 0.5. A dead zone of 1 or more returns
// 0 before the division could reach zero.
float DeadZone(float v, float dead) {
  float a = std::fabs(v);
  if (a < dead || dead >= 1) return 0;
  return std::copysign(std::min(1.0f, (a - dead) / (1 - dead)), v);
}

// Two keys for the same direction count once, and opposite directions cancel to 0.
float KeyAxis(const State& st, Key plus1, Key plus2, Key minus1, Key minus2) {
  auto held = [&](Key k) { return st.keys.held[int(k)]; };
  return float((held(plus1) || held(plus2)) ? 1 : 0) - float((held(minus1) || held(minus2)) ? 1 : 0);
}

// Compares sizes but returns the signed value; on a tie the first one wins.
float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

bool AnyOf(const auto& a) {
  return std::any_of(a.begin(), a.end(), [](bool b) { return b; });
}

}  // namespace

std::string_view KeyName(Key key) {
  int i = int(key);
  return i >= 0 && i < kKeyCount ? kKeyNames[i] : std::string_view("?");
}

// Ignores case and tries the key names first, then a lone digit ("7" is Digit7), then the aliases.
// Empty and unknown names give nothing.
std::optional<Key> KeyFromName(std::string_view name) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for the negative values that a plain char can hold.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string n = lower(name);
  if (n.empty()) return std::nullopt;
  for (int i = 0; i < kKeyCount; ++i)
    if (lower(kKeyNames[i]) == n) return Key(i);
  // Relies on Digit0 to Digit9 being consecutive in the enum.
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return Key(int(Key::Digit0) + (n[0] - '0'));
  // Compared with the lowered name, so the aliases must be written in lower case. Those for
  // modifiers with two sides pick the left key.
  static const std::pair<std::string_view, Key> aliases[] = {
      {"return", Key::Enter},    {"esc", Key::Escape},       {"shift", Key::LeftShift},
      {"alt", Key::LeftAlt},     {"ctrl", Key::LeftControl}, {"control", Key::LeftControl},
      {"uparrow", Key::Up},      {"downarrow", Key::Down},   {"leftarrow", Key::Left},
      {"rightarrow", Key::Right}};
  for (auto& [alias, key] : aliases)
    if (alias == n) return key;
  return std::nullopt;
}

// The feed functions check no ranges. The observer gets the event as it came, and a number out of
// range is dropped later, when Sample applies it.
void FeedKey(Key key, bool down) { Push(KeyEvent{key, down}, {FedEvent::Kind::Key, int(key), down}); }
void FeedMouseButton(int button, bool down) {
  Push(MouseButtonEvent{button, down}, {FedEvent::Kind::MouseButton, button, down});
}
void FeedPointer(glm::vec2 pixelPosition) {
  Push(PointerEvent{pixelPosition}, {FedEvent::Kind::Pointer, 0, false, pixelPosition});
}
void FeedMouseDelta(glm::vec2 delta) {
  Push(MouseDeltaEvent{delta}, {FedEvent::Kind::MouseDelta, 0, false, delta});
}
void FeedGamepadStick(int stick, glm::vec2 value) {
  Push(StickEvent{stick, value}, {FedEvent::Kind::Stick, stick, false, value});
}
void FeedGamepadButton(int button, bool down) {
  Push(PadButtonEvent{button, down}, {FedEvent::Kind::PadButton, button, down});
}
// The connection state travels in the place where key and button events carry `down`.
void FeedGamepadConnected(bool connected) {
  Push(PadConnectedEvent{connected}, {FedEvent::Kind::PadConnected, 0, connected});
}

// Waits for a call in progress, so once this returns the earlier observer is no longer running.
void SetFeedObserver(std::function<void(const FedEvent&)> observer) {
  std::lock_guard lock(S().mutex);
  S().observer = std::move(observer);
}

void Input::Bind(Engine& engine) {
  Service& s = S();
  // The address alone would not do: a new engine can be created where a destroyed one stood. The
  // expired token tells them apart.
  if (s.boundEngine == &engine && !s.boundToken.expired()) return;
  // Once Bind returns, only the system's closure keeps the token alive. Binding another engine
  // replaces `boundToken`, so the earlier system no longer matches and stops sampling.
  auto token = std::make_shared<int>(0);
  s.boundEngine = &engine;
  s.boundToken = token;
  Engine* e = &engine;
  engine.AddSystem(Stage::Input, "Input", [token, e] {
    // A system left behind by an earlier binding (another engine) stays quiet.
    if (S().boundToken.lock() != token) return;
    const GameTime& t = e->time();
    // A long stall is capped before scaling: 2 s with a maximum of 0.1 and a time scale of 0.5
    // moves the axes by 0.05 s. At a time scale of 0 events are still applied, but the axes do not
    // advance.
    Sample(std::min(t.unscaledDeltaTime, t.maximumDeltaTime) * t.timeScale);
    if (auto* after = S().afterSample.load()) after(*e);
  });
}

// Null removes the step, as the bound system tests the pointer before calling it.
void Input::SetAfterSample(void (*step)(Engine&)) { S().afterSample = step; }

// Keeps the binding, the observer and the after-sample step. Held keys are simply forgotten, so no
// "up" is reported for them.
void Input::Reset() {
  Service& s = S();
  {
    std::lock_guard lock(s.mutex);
    s.pending.clear();
  }
  s.state = State{};
  s.settings = AxisSettings{};
}

// Each call starts a new frame: a second one before the readers run would wipe the `down` and `up`
// flags of the first.
void Input::Sample(float deltaTime) {
  Service& s = S();
  std::vector<InputEvent> events;
  {
    std::lock_guard lock(s.mutex);
    // Swapping keeps the lock short, so feeding is not blocked during the replay; events fed
    // meanwhile wait for the next sample.
    events.swap(s.pending);
  }
  State& st = s.state;
  st.keys.BeginFrame();
  st.mouse.BeginFrame();
  st.pad.BeginFrame();
  st.delta = glm::vec2(0);
  st.padUsed = false;
  st.keyboardMouseUsed = false;
  for (const InputEvent& ev : events) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, KeyEvent>) {
            st.keys.Apply(int(e.key), e.down);
            st.keyboardMouseUsed = true;
          } else if constexpr (std::is_same_v<E, MouseButtonEvent>) {
            st.mouse.Apply(e.button, e.down);
            st.keyboardMouseUsed = true;
          } else if constexpr (std::is_same_v<E, PointerEvent>) {
            // A repeated position does not count as use, so a resting mouse does not claim the
            // frame from the gamepad.
            if (e.position != st.pointer) st.keyboardMouseUsed = true;
            st.pointer = e.position;
          } else if constexpr (std::is_same_v<E, MouseDeltaEvent>) {
            st.delta += e.delta;
            if (e.delta != glm::vec2(0)) st.keyboardMouseUsed = true;
          } else if constexpr (std::is_same_v<E, StickEvent>) {
            // Leaves only the visitor, so this event is skipped and the rest are still applied.
            if (e.stick < 0 || e.stick > 1) return;
            st.sticks[e.stick] = glm::clamp(e.value, glm::vec2(-1), glm::vec2(1));
            // Stick and button events imply a connected pad, so it is recognised even if no
            // connection event was fed.
            st.padConnected = true;
          } else if constexpr (std::is_same_v<E, PadButtonEvent>) {
            st.pad.Apply(e.button, e.down);
            st.padConnected = true;
            // Only a press counts as gamepad use, while for keys and mouse buttons a release
            // counts too.
            if (e.down) st.padUsed = true;
          } else if constexpr (std::is_same_v<E, PadConnectedEvent>) {
            st.padConnected = e.connected;
            if (!e.connected) {
              // Releasing through Apply gives each held button its "up" this frame. The sticks
              // must be zeroed as well, or their last value would persist with no further event to
              // change it.
              for (int b = 0; b < gamepad::kButtonCount; ++b) st.pad.Apply(b, false);
              st.sticks = {};
            }
          }
        },
        ev);
  }
  // A stick held past its dead zone keeps counting as use, frame after frame.
  for (auto& stick : st.sticks)
    if (glm::length(stick) > s.settings.stickDeadZone) st.padUsed = true;

  // A negative step would make MoveTowards run away from its target.
  const float dt = std::max(0.0f, deltaTime);
  // Comes after the replay, so the axes already answer to the keys pressed this frame.
  st.horizontal = Smooth(st.horizontal, KeyAxis(st, Key::D, Key::Right, Key::A, Key::Left), dt, s.settings);
  st.vertical = Smooth(st.vertical, KeyAxis(st, Key::W, Key::Up, Key::S, Key::Down), dt, s.settings);
}

namespace {

enum class AxisId { Horizontal, Vertical, MouseX, MouseY, Unknown };

// Matches exactly, case included. An unknown name logs an error on every read, which in a
// per-frame caller means a line per frame.
AxisId AxisOf(std::string_view name) {
  if (name == "Horizontal") return AxisId::Horizontal;
  if (name == "Vertical") return AxisId::Vertical;
  if (name == "Mouse X") return AxisId::MouseX;
  if (name == "Mouse Y") return AxisId::MouseY;
  Log::Error("Input Axis {} is not setup.", name);
  return AxisId::Unknown;
}

// `raw` skips only the smoothing of the keys: the stick passes its dead zone either way, and the
// mouse axes are the same in both modes.
float ReadAxis(std::string_view name, bool raw) {
  const Service& s = S();
  const State& st = s.state;
  switch (AxisOf(name)) {
    case AxisId::Horizontal: {
      float keys = raw ? KeyAxis(st, Key::D, Key::Right, Key::A, Key::Left) : st.horizontal;
      // The stronger source wins rather than the sum: keys at 1 and a stick at -0.5 read 1. The
      // dead zone applies to each component here but to the stick's length in Sample, so (0.15,
      // 0.15), of length 0.21, counts as use with the default 0.19 while both axes read 0.
      return Larger(keys, DeadZone(st.sticks[0].x, s.settings.stickDeadZone));
    }
    case AxisId::Vertical: {
      float keys = raw ? KeyAxis(st, Key::W, Key::Up, Key::S, Key::Down) : st.vertical;
      return Larger(keys, DeadZone(st.sticks[0].y, s.settings.stickDeadZone));
    }
    case AxisId::MouseX:
      // Not multiplied by the frame time, as the delta is already the motion of one frame: 20
      // pixels at a scale of 0.1 read 2.
      return st.delta.x * s.settings.mouseScale;
    case AxisId::MouseY:
      return st.delta.y * s.settings.mouseScale;
    case AxisId::Unknown:
      return 0;
  }
  return 0;
}

}  // namespace

float Input::GetAxis(std::string_view name) { return ReadAxis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return ReadAxis(name, true); }

bool Input::GetKey(Key key) { return Buttons<kKeyCount>::At(S().state.keys.held, int(key)); }
bool Input::GetKeyDown(Key key) { return Buttons<kKeyCount>::At(S().state.keys.down, int(key)); }
bool Input::GetKeyUp(Key key) { return Buttons<kKeyCount>::At(S().state.keys.up, int(key)); }
// Covers keys and mouse buttons; gamepad buttons do not count.
bool Input::anyKey() { return AnyOf(S().state.keys.held) || AnyOf(S().state.mouse.held); }
bool Input::anyKeyDown() { return AnyOf(S().state.keys.down) || AnyOf(S().state.mouse.down); }

bool Input::GetMouseButton(int b) { return Buttons<kMouseButtonCount>::At(S().state.mouse.held, b); }
bool Input::GetMouseButtonDown(int b) { return Buttons<kMouseButtonCount>::At(S().state.mouse.down, b); }
bool Input::GetMouseButtonUp(int b) { return Buttons<kMouseButtonCount>::At(S().state.mouse.up, b); }
glm::vec2 Input::mousePosition() { return S().state.pointer; }
glm::vec2 Input::mouseDelta() { return S().state.delta; }

bool Input::gamepadConnected() { return S().state.padConnected; }
// Clamped to -1..1 but without the dead zone, so a resting stick may read slightly off 0. Other
// stick numbers read 0.
glm::vec2 Input::GetGamepadStick(int stick) {
  return stick >= 0 && stick < 2 ? S().state.sticks[stick] : glm::vec2(0);
}
bool Input::GetGamepadButton(int b) { return Buttons<gamepad::kButtonCount>::At(S().state.pad.held, b); }
bool Input::GetGamepadButtonDown(int b) { return Buttons<gamepad::kButtonCount>::At(S().state.pad.down, b); }
bool Input::GetGamepadButtonUp(int b) { return Buttons<gamepad::kButtonCount>::At(S().state.pad.up, b); }

bool Input::gamepadUsedThisFrame() { return S().state.padUsed; }
bool Input::keyboardMouseUsedThisFrame() { return S().state.keyboardMouseUsed; }

// A live reference: a change affects the next read or sample. Reset assigns defaults to the same
// object, so the reference stays valid but custom values are lost.
AxisSettings& Input::settings() { return S().settings; }

}  // namespace solvane::input
