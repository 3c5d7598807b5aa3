#pragma once
// Writes a window session as a play script (--record FILE) that a headless
// run replays to the same end: the same preference store and the same
// analytics events. What is written is what the game saw, frame by frame:
//
// - every event fed to input (keys, the pointer and its motion, mouse
//   buttons, gamepad sticks, buttons and connection), whether the window or a
//   play script fed it, in the order fed;
// - what the window does itself: its own controls (an ad's close button, a
//   banner tap, the viewer's buttons, ...), focus, the viewer's trigger, a
//   resize;
// - the head's orientation when something other than the desktop's look
//   (the mouse drag and the right stick, which are input) sets it;
// - each frame's length, and the local clock, which in a recorded session
//   moves on with the frames (frontend/record/session.h);
// - the seed, the screen, the store the session began with, and every answer
//   the ad network drew (fill, no fill or error, and the latency);
// - at the end, the store's keys and values and the names of the events sent,
//   as expectations, so a replay that goes another way fails.
//
// Input fed between two frames' input sampling is written in the frame before
// the second one, where the replay's commands feed it in time for the same
// sampling. The window's own actions are held while recording and done at
// the recorder's place in the input stage (just after the script's), where
// the replay does them. See docs/play-scripts.md, "Recording a session".

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frontend/record/session.h"
#include "platform/input/input_feed.h"

namespace solvane {
class Engine;
class Prefs;
namespace ads {
struct NetworkSettings;
}
}  // namespace solvane

namespace solvane::record {

// A word of a script line: as it is when it splits back to itself, else quoted.
// Nothing for a text no line can hold (a line break).
std::optional<std::string> ScriptWord(const std::string& text);

// The script line of one fed event.
std::string FedEventLine(const input::FedEvent& event);

class Recorder {
 public:
  // Opens `file`; ok() is false (and an error line says why) when it cannot.
  explicit Recorder(std::string file);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  bool ok() const { return file_ != nullptr; }
  const std::string& file() const { return path_; }

  // The recorder of this run, if one records.
  static Recorder* Active();

  // Before the first frame: the session (its first step is filled in later),
  // the store as it is now and the ad network's settings. Starts listening.
  void Begin(Engine& engine, const Session& session, const ads::NetworkSettings& adSettings);
  // The run loop, after the next frame's window events were read, with the
  // length of that frame: the frame before it is complete.
  void EndFrameInput(float nextStep);
  // In the input stage, after the script: the held window actions, the
  // clock, and the state the end checks will hold.
  void Tick();
  // At the end of a frame: the head as the frame left it, so that the next
  // tick sees whether something (a script's head) set it in between.
  void NoteHead();
  // After the last frame: the end checks and quit. False if the file could
  // not be written whole.
  bool Finish();

  // A window action with an effect of its own (its controls, focus, the
  // trigger): `act` does it and returns the script line that does the same,
  // or nothing when it did nothing. Done at once when nobody records; held
  // for the recorder's tick otherwise.
  static void WindowAction(std::function<std::optional<std::string>()> act);

  int frames() const { return frames_; }

 private:
  struct Block {
    std::vector<std::string> lines;
    float step = 0;  // the length of the frame that follows it
  };
  void Add(std::string line);
  void TakeNewLoads(Block& into);
  void Write(const Block& block, bool last);
  void FlushMoves();
  void Put(const std::string& line);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  Engine* engine_ = nullptr;
  Session session_;
  std::vector<std::string> prelude_;  // the store and ad settings the session began with

  std::mutex mutex_;  // input may be fed from any thread
  Block current_;
  std::optional<Block> held_;  // the last closed block, waiting for its frame's ad answers
  std::vector<std::function<std::optional<std::string>()>> actions_;
  bool headerWritten_ = false;
  int frames_ = 0;
  size_t loadsSeen_ = 0;

  // The frame length last written, and the moves to a next frame of that
  // length not written yet: idle frames run together in one wait-frames.
  float writtenStep_ = 0;
  int pendingMoves_ = 0;

  float headYaw_ = 0, headPitch_ = 0;
  DateTime clockSeen_;
  DateTime clockExpected_;

  // The end state as the last tick saw it.
  std::vector<std::pair<std::string, PrefValue>> prefs_;
  size_t eventsSent_ = 0;
  struct ErrorCount;
  std::shared_ptr<ErrorCount> errors_;
};

}  // namespace solvane::record
