#pragma once
// A recorded session's frame: what a recording (--record) fixes and a replay
// of it takes back before the run starts, and the frame timing both follow.
//
// The first line of a recorded play script, "recorded-session SEED WIDTH
// HEIGHT SECONDS "YYYY-MM-DD HH:MM:SS"", gives the seed of every generator,
// the screen the UI laid out for, the first frame's length and the local
// clock at the start. In a recorded (and a replayed) run the local clock
// moves on with game time, frame by frame, instead of following the system,
// so that every time the game reads from it comes again; `next-frame
// SECONDS` lines give the length of the frames that follow.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/date_time.h"
#include "platform/prefs/prefs.h"

namespace solvane::record {

struct Session {
  uint64_t seed = 0;
  int width = 1280;
  int height = 720;
  float firstStep = 1.0f / 60.0f;
  DateTime clock;  // the local clock when the session began (whole seconds)
};

inline constexpr const char* kSessionCommand = "recorded-session";

// The words after the command (seed, width, height, seconds, clock); nothing
// and `error` says which word is wrong otherwise.
std::optional<Session> ParseSession(const std::string& seed, const std::string& width,
                                    const std::string& height, const std::string& seconds,
                                    const std::string& clock, std::string& error);
// The header line of a session, as ParseSession reads it back.
std::string SessionLine(const Session& session);


// The length of the frames from the next on, set by the session header and
// next-frame; the run loop takes it over its own step while it is set.
void SetFrameStep(std::optional<float> seconds);
std::optional<float> FrameStep();

// One frame's move of the local clock: the frame's length in whole ticks.
TimeSpan ClockStep(float seconds);

// A preference as the script writes it: the type and the value as text.
struct PrefValue {
  bool isInt = false;
  std::string text;
};
std::optional<PrefValue> ReadPref(const Prefs& prefs, const std::string& key);

}  // namespace solvane::record
