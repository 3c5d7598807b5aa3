/*
 * Turns the words of a session header into a Session and back, and keeps the frame step that the
 * header and next-frame lines set. The step is one value for the whole process, empty until
 * SetFrameStep is called. The rest converts a frame's length to clock ticks and reads a preference
 * together with its type.
 */
#include "frontend/record/session.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string_view>

#include "frontend/options.h"
#include "platform/prefs/prefs.h"
#include "platform/script/commands.h"

namespace solvane::record {

namespace {

std::optional<float> g_frameStep;

}  // namespace

std::optional<Session> ParseSession(const std::string& seed, const std::string& width,
                                    const std::string& height, const std::string& seconds,
                                    const std::string& clock, std::string& error) {
  Session s;
  // from_chars skips no spaces and takes no sign for an unsigned type; comparing its end with the
  // string's end also refuses "12x".
  auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), s.seed);
  if (seed.empty() || ec != std::errc() || end != seed.data() + seed.size()) {
    error = fmt::format("'{}' is not a seed (a whole number from 0 to 18446744073709551615)", seed);
    return std::nullopt;
  }
  const auto w = ParsePixels(width), h = ParsePixels(height);
  if (!w || !h) {
    error = fmt::format("'{} {}' is not a screen size: width and height from {} to {} pixels", width, height,
                        kMinPixels, kMaxPixels);
    return std::nullopt;
  }
  s.width = *w;
  s.height = *h;
  const auto step = script::ParseNumber(seconds, 0, 1);
  if (!step) {
    error = fmt::format("'{}' is not a frame's length (seconds from 0 to 1)", seconds);
    return std::nullopt;
  }
  s.firstStep = float(*step);
  const auto time = ParseSortableDateTime(clock);
  if (!time) {
    error = fmt::format("'{}' is not a date-time YYYY-MM-DD HH:MM:SS", clock);
    return std::nullopt;
  }
  s.clock = *time;
  return s;
}

// The clock is quoted because its text has a space and must stay one word. The step prints in the
// shortest digits that identify the float, 0.016666668 for 1/60.
std::string SessionLine(const Session& s) {
  return fmt::format("{} {} {} {} {} \"{}\"", kSessionCommand, s.seed, s.width, s.height, s.firstStep,
                     SortableDateTimeText(s.clock));
}

void SetFrameStep(std::optional<float> seconds) { g_frameStep = seconds; }
std::optional<float> FrameStep() { return g_frameStep; }

TimeSpan ClockStep(float seconds) {
  // Rounds to the nearest tick; cutting off the fraction would make the clock lag a little more
  // with each frame.
  return TimeSpan::FromTicks(std::llround(double(seconds) * double(TimeSpan::TicksPerSecond)));
}

std::optional<PrefValue> ReadPref(const Prefs& prefs, const std::string& key) {
  if (!prefs.HasKey(key)) return std::nullopt;
  // A key holds one type: a string reads back the same under two different defaults.
  std::string a = prefs.GetString(key, "\x01");
  // An int key gives back whichever default is passed, so it is an int when both defaults return.
  // A stored string equal to the first default fails the second test and stays a string.
  if (a != "\x01" || prefs.GetString(key, "\x02") != "\x02") return PrefValue{false, std::move(a)};
  return PrefValue{true, std::to_string(prefs.GetInt(key, 0))};
}

}  // namespace solvane::record
