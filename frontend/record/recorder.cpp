/*
 * Turns a running session into script lines, gathered per frame in a Block and written one frame
 * behind. Begin takes the starting state and installs the input observer and the log sink; after
 * that each frame goes EndFrameInput, then the frame itself with Tick in its input stage, then
 * NoteHead. Fed events, window actions, head moves and clock changes gather in current_.
 * EndFrameInput closes that block into held_ and writes the block held before it, once the
 * following frame's ad answers are known. Finish writes what is left, then the checks, from the
 * state the last Tick saw. mutex_ guards only current_ and actions_.
 */
#include "frontend/record/recorder.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>

#include "frontend/window/input_bridge.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "platform/viewer/viewer.h"

namespace solvane::record {

namespace {

// Set by Begin and cleared by Finish or the destructor, so WindowAction holds actions back only
// between those points.
Recorder* g_active = nullptr;

const char* MouseButtonWord(int button) {
  static constexpr std::array<const char*, 3> kNames = {"left", "right", "middle"};
  return button >= 0 && button < int(kNames.size()) ? kNames[size_t(button)] : "?";
}

// The latency comes before the outcome, as in "ad-answer KIND 0.5 fill". An error message with a
// line break gets a fixed quoted text instead, because the answer must stay on one line.
std::string AnswerLine(const ads::LoadRecord& load) {
  const ads::LoadAnswer& a = load.answer;
  std::string line = fmt::format("ad-answer {} {} ", ads::AdKindName(load.kind), a.latency);
  if (!a.error) return line + (a.filled ? "fill" : "nofill");
  return line + fmt::format("error {} {}", a.error->GetCode(),
                            ScriptWord(a.error->GetMessage()).value_or("\"(a message over several lines)\""));
}

// The settings a script can give back (the answers come as they were drawn).
std::vector<std::string> AdSettingLines(const ads::NetworkSettings& settings) {
  // Only values that differ from a default-constructed NetworkSettings get a line, so an untouched
  // network adds nothing to the script.
  std::vector<std::string> lines;
  const ads::NetworkSettings defaults;
  std::vector<std::string> lost;
  for (int i = 0; i < ads::kAdKindCount; ++i) {
    const auto kind = static_cast<ads::AdKind>(i);
    const ads::AdKindSettings &k = settings[kind], &d = defaults[kind];
    const std::string_view name = ads::AdKindName(kind);
    if (k.showSeconds != d.showSeconds)
      lines.push_back(fmt::format("ad-network {} duration {}", name, k.showSeconds));
    if (k.showFails != d.showFails)
      lines.push_back(fmt::format("ad-network {} {}", name, k.showFails ? "showfail" : "showok"));
    if (k.reward != d.reward)
      lines.push_back(fmt::format("ad-network {} reward {}", name, k.reward ? "yes" : "no"));
    // These fields have no script line here. The kind's name is collected instead, to be named
    // once in the warning and in a comment line of the recording.
    if (k.rewardType != d.rewardType || k.rewardAmount != d.rewardAmount || k.paidValue != d.paidValue ||
        k.currencyCode != d.currencyCode || k.showFailMessage != d.showFailMessage)
      lost.push_back(std::string(name));
  }
  if (settings.initLatency != defaults.initLatency ||
      settings.inspectorSeconds != defaults.inspectorSeconds ||
      settings.inspectorError != defaults.inspectorError || settings.deviceId != defaults.deviceId)
    lost.push_back("the network's own");
  if (!lost.empty()) {
    const std::string which = fmt::format("{}", fmt::join(lost, ", "));
    Log::Warning(
        "Recording: ad settings that no script line gives ({}) are not recorded; replay with the same --ads "
        "file",
        which);
    lines.push_back("# not recorded: ad settings of " + which + " (replay with the same --ads file)");
  }
  return lines;
}

}  // namespace

// Counts error lines from Begin to Finish and keeps the text of the first. It has its own mutex,
// apart from the recorder's, so logging an error while mutex_ is held cannot deadlock on it.
struct Recorder::ErrorCount : LogSink {
  std::mutex mutex;
  size_t count = 0;
  std::string first;
  void Write(const LogLine& line) override {
    if (line.level != LogLevel::Error) return;
    std::lock_guard lock(mutex);
    if (!count++) first = line.text;
  }
};

std::optional<std::string> ScriptWord(const std::string& text) {
  if (text.find_first_of("\n\r") != std::string::npos) return std::nullopt;
  // An empty text must be quoted or the word would vanish from its line, and a leading '#' would
  // start a comment. For example, a"b becomes "a\"b", while a#b stays as it is.
  const bool plain = !text.empty() && text.find_first_of(" \t\"\\") == std::string::npos && text[0] != '#';
  if (plain) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FedEventLine(const input::FedEvent& e) {
  using K = input::FedEvent::Kind;
  const char* updown = e.down ? "down" : "up";
  switch (e.kind) {
    case K::Key:
      return fmt::format("key-{} {}", updown, input::KeyName(static_cast<input::Key>(e.index)));
    case K::MouseButton:
      return fmt::format("mouse-button {} {}", MouseButtonWord(e.index), updown);
    case K::Pointer:
      return fmt::format("pointer {} {}", e.value.x, e.value.y);
    case K::MouseDelta:
      return fmt::format("mouse-delta {} {}", e.value.x, e.value.y);
    case K::Stick:
      return fmt::format("{} {} {}", e.index == 0 ? "stick" : "right-stick", e.value.x, e.value.y);
    case K::PadButton:
      return fmt::format("pad-button {} {}", GamepadButtonName(e.index), updown);
    case K::PadConnected:
      return fmt::format("pad-connected {}", e.down ? "yes" : "no");
  }
  // Reached only for a kind outside the cases above; the '#' makes the replay skip the line.
  return "# ?";
}

Recorder::Recorder(std::string file) : path_(std::move(file)) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) Log::Error("The recording '{}' cannot be written (--record)", path_);
}

Recorder::~Recorder() {
  if (g_active == this) {
    g_active = nullptr;
    input::SetFeedObserver(nullptr);
  }
  // errors_ is still set only when Begin ran and Finish did not; Finish removes the sink itself
  // and resets the pointer.
  if (errors_) Log::RemoveSink(errors_);
  if (file_) std::fclose(file_);
  // A run that never reached its first frame leaves no recording behind.
  if (file_ && !headerWritten_) std::remove(path_.c_str());
}

Recorder* Recorder::Active() { return g_active; }

void Recorder::Begin(Engine& engine, const Session& session, const ads::NetworkSettings& adSettings) {
  engine_ = &engine;
  session_ = session;
  // Both start at the present time, so the first Tick reports only a change beyond the first
  // frame's own step, which EndFrameInput adds.
  clockSeen_ = clockExpected_ = LocalClock::Shared().Now();
  if (Prefs* prefs = engine.prefs()) {
    for (const std::string& key : prefs->Keys()) {
      const auto value = ReadPref(*prefs, key);
      const auto k = ScriptWord(key), v = value ? ScriptWord(value->text) : std::nullopt;
      if (!value || !k || !v) {
        Log::Warning("Recording: the preference '{}' holds a line break; its replay starts without it", key);
        continue;
      }
      prelude_.push_back(fmt::format("set-pref {} {} {}", *k, value->isInt ? "int" : "string", *v));
    }
  }
  // The prelude is only gathered here. It is written after the session line, which has to wait for
  // the first frame's length.
  for (std::string& line : AdSettingLines(adSettings)) prelude_.push_back(std::move(line));
  NoteHead();
  errors_ = std::make_shared<ErrorCount>();
  Log::AddSink(errors_);
  g_active = this;
  // The observer captures this, so it must be taken off before the recorder dies; Finish and the
  // destructor both do that.
  input::SetFeedObserver([this](const input::FedEvent& e) { Add(FedEventLine(e)); });
}

void Recorder::NoteHead() {
  headYaw_ = viewer::Viewer::Shared().deviceYaw();
  headPitch_ = viewer::Viewer::Shared().headPitch();
}

void Recorder::Add(std::string line) {
  // The mutex is not recursive, so no caller may hold mutex_ when it calls this.
  std::lock_guard lock(mutex_);
  current_.lines.push_back(std::move(line));
}

void Recorder::WindowAction(std::function<std::optional<std::string>()> act) {
  if (!g_active) {
    // With no recorder the returned script line is dropped; only the action's effect counts.
    act();
    return;
  }
  std::lock_guard lock(g_active->mutex_);
  g_active->actions_.push_back(std::move(act));
}

void Recorder::TakeNewLoads(Block& into) {
  ads::Network* network = ads::Network::Current();
  if (!network) return;
  // loadsSeen_ is the index of the first load not yet written, so each answer is put in one block
  // only, however often this is called.
  for (const ads::LoadRecord& load : network->LoadsFrom(loadsSeen_)) {
    into.lines.push_back(AnswerLine(load));
    ++loadsSeen_;
  }
}

void Recorder::Put(const std::string& line) {
  // After the first failed write the rest is dropped, and Finish reports the failure through
  // failed_.
  if (!file_ || failed_) return;
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0) failed_ = true;
}

void Recorder::FlushMoves() {
  // next-frame moves one frame on, wait-frames K moves K + 1.
  if (pendingMoves_ == 1) Put(fmt::format("next-frame {}", writtenStep_));
  if (pendingMoves_ > 1) Put(fmt::format("wait-frames {}", pendingMoves_ - 1));
  pendingMoves_ = 0;
}

void Recorder::Write(const Block& block, bool last) {
  // Pending moves belong before these lines, or the lines would replay too early. Three empty
  // blocks of unchanged length leave pendingMoves_ at 3, and the next block with lines first puts
  // out "wait-frames 2".
  if (!block.lines.empty()) FlushMoves();
  for (const std::string& line : block.lines) Put(line);
  // Nothing follows the last block, so it adds no move of its own; the checks then run in the same
  // frame as its lines.
  if (last) return FlushMoves();
  // The move to the next frame: a new length is said at once, the same one runs on.
  if (block.step != writtenStep_) {
    FlushMoves();
    Put(fmt::format("next-frame {}", block.step));
    writtenStep_ = block.step;
  } else {
    ++pendingMoves_;
  }
  // What is written survives a crash of the game: the bug it met is on file.
  if (file_) std::fflush(file_);
}

void Recorder::EndFrameInput(float nextStep) {
  if (!headerWritten_) {
    // The first frame: its length goes in the header, and what the window
    // reported before it is done in it, one frame late (nothing comes before it).
    headerWritten_ = true;
    // writtenStep_ starts as the header's step, so following frames of that same length need no
    // next-frame line to name it.
    session_.firstStep = nextStep;
    writtenStep_ = nextStep;
    Put(fmt::format(
        "# A window session recorded by solvane --record; replay: solvane --headless --script FILE"));
    Put(SessionLine(session_));
    for (const std::string& line : prelude_) Put(line);
    clockExpected_ = clockSeen_ + ClockStep(nextStep);
    return;
  }
  Block closed;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock, since input from another thread may be adding lines; the fresh
    // Block gives current_ a known empty state after the move.
    closed = std::move(current_);
    current_ = Block{};
  }
  closed.step = nextStep;
  ++frames_;
  // The loads of the frame just run were answered in it; their answers are
  // queued a frame early, in time for a load in that frame's input stage.
  if (held_) {
    // held_ is the block before the frame just run, so its answers land one block ahead of that
    // frame's own lines. The first closed block has none before it and takes the answers itself.
    TakeNewLoads(*held_);
    Write(*held_, false);
  } else {
    TakeNewLoads(closed);
  }
  held_ = std::move(closed);
  clockExpected_ = clockSeen_ + ClockStep(nextStep);
}

void Recorder::Tick() {
  std::vector<std::function<std::optional<std::string>()>> actions;
  {
    // The actions run after the lock is released: Add locks the same mutex, and an action may feed
    // input or queue another action, which then waits for the next tick.
    std::lock_guard lock(mutex_);
    actions.swap(actions_);
  }
  for (auto& act : actions)
    if (auto line = act()) Add(std::move(*line));

  // The head set since the last frame ended (the device's orientation, as a script's head sets it).
  const viewer::Viewer& v = viewer::Viewer::Shared();
  // Either angle changing writes both. NoteHead then stores them, so the same change is not
  // written again at the next tick.
  if (v.deviceYaw() != headYaw_ || v.headPitch() != headPitch_) {
    Add(fmt::format("head {} {}", v.deviceYaw(), v.headPitch()));
    NoteHead();
  }

  // A clock set or moved by hand since the last frame (a script's clock-set or clock-advance).
  const DateTime now = LocalClock::Shared().Now();
  if (now != clockExpected_) {
    const TimeSpan moved = now - clockExpected_;
    // A move of whole milliseconds is given as seconds: 1500 ms becomes "clock-advance 1.5".
    // Otherwise the new time is written outright, but only if it falls on a whole second.
    if (moved.Ticks() % TimeSpan::TicksPerMillisecond == 0)
      Add(fmt::format("clock-advance {}", double(moved.Ticks() / TimeSpan::TicksPerMillisecond) / 1000.0));
    else if (now.Ticks() % TimeSpan::TicksPerSecond == 0)
      Add(fmt::format("clock-set \"{}\"", SortableDateTimeText(now)));
    else
      Log::Warning("Recording: the local clock moved by {} ticks, which no script line can give",
                   moved.Ticks());
  }
  // Restarts from the actual time, so a jump is reported once; EndFrameInput adds the next step to
  // this.
  clockSeen_ = clockExpected_ = now;

  // Rebuilt at every tick, because the replay's checks run in the input stage too. What the game
  // stores later in the final frame is therefore not expected.
  prefs_.clear();
  if (Prefs* prefs = engine_ ? engine_->prefs() : nullptr)
    for (const std::string& key : prefs->Keys())
      if (auto value = ReadPref(*prefs, key)) prefs_.emplace_back(key, std::move(*value));
  if (analytics::Service* service = analytics::Service::Current()) eventsSent_ = service->SentCount();
}

bool Recorder::Finish() {
  if (g_active == this) {
    g_active = nullptr;
    input::SetFeedObserver(nullptr);
  }
  // A session that ended before its first frame still needs the header and prelude; the step is a
  // nominal sixtieth of a second.
  if (!headerWritten_) EndFrameInput(1.0f / 60.0f);
  Block last;
  {
    std::lock_guard lock(mutex_);
    last = std::move(current_);
  }
  if (held_) {
    // The last frame's answers go in the held block, ahead of that frame's own lines, just as
    // EndFrameInput would have done.
    TakeNewLoads(*held_);
    Write(*held_, false);
    held_.reset();
  }
  Write(last, true);

  // The end state the replay must reach.
  Put("# The session's end: the store and the analytics events as they were.");
  Put(fmt::format("expect-pref-count {}", prefs_.size()));
  for (const auto& [key, value] : prefs_) {
    const auto k = ScriptWord(key), v = ScriptWord(value.text);
    if (k && v) Put(fmt::format("expect-pref {} {}", *k, *v));
  }
  std::vector<std::string> names;
  if (analytics::Service* service = analytics::Service::Current())
    if (auto all = service->AllEventNames()) names = std::move(*all);
  // Events sent after the last tick are cut off, to match the moment at which prefs_ was taken.
  if (names.size() > eventsSent_) names.resize(eventsSent_);
  std::string events = fmt::format("expect-sent-events {}", names.size());
  for (const std::string& name : names) events += " " + ScriptWord(name).value_or("\"\"");
  Put(events);
  {
    // Needs the sink that Begin created, so Finish may only follow Begin, and only once, as
    // errors_ is reset below.
    std::lock_guard lock(errors_->mutex);
    if (errors_->count == 0) {
      Put("expect-no-error");
    } else {
      Put(fmt::format("# The session logged {} error line{}; the replay must log the first again.",
                      errors_->count, errors_->count == 1 ? "" : "s"));
      if (auto first = ScriptWord(errors_->first)) Put("expect-log-level error " + *first);
    }
  }
  Put("quit");
  Log::RemoveSink(errors_);
  errors_.reset();
  bool ok = file_ && !failed_;
  // fclose comes first in the test so that it runs even after a failed write; it can fail itself
  // when it flushes the buffered rest. Clearing file_ afterwards keeps the destructor from closing
  // it again.
  if (file_) ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) Log::Error("The recording '{}' could not be written whole", path_);
  return ok;
}

}  // namespace solvane::record
