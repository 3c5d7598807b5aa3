/*
 * Escapes each log text once, then hands the finished line to stderr and the registered sinks, one
 * line at a time under a single mutex. FileLogSink appends lines to a file and can lock it for one
 * process; LogCapture registers an in-memory sink for its own lifetime, and its queries search
 * copies. The mutex is not recursive, so a sink must not log, or add or remove sinks, from its
 * Write.
 */
#include "platform/core/log.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/core/stored_file.h"
#include "platform/core/utf8.h"

namespace solvane {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

std::string EscapeLogText(std::string_view text) {
  const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7f; };
  // Nearly every line is plain ASCII: no copy-by-character for those.
  if (std::all_of(text.begin(), text.end(), plain)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (plain(c)) {
      out += char(c);
      ++i;
      continue;
    }
    if (c == '\n') {
      // A line feed between "a" and "b" gives the line feed, two blanks and "b". One already
      // followed by a blank gets no more, and a final one becomes a backslash and an "n".
      if (i + 1 == text.size()) {
        out += "\\n";
      } else {
        out += '\n';
        if (text[i + 1] != ' ') out += "  ";
      }
      ++i;
      continue;
    }
    if (c == '\t' || c == '\r') {
      out += c == '\t' ? "\\t" : "\\r";
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    // Only bytes from 0x80 up are decoded, so ESC (0x1b) gets length 0 and prints as "\x1b". That
    // branch consumes a single byte, and the next one is judged afresh.
    const std::size_t length = c < 0x80 ? 0 : Utf8CharLength(text, i, &code);
    if (length == 0) {  // a C0 control, DEL or a byte that starts no character
      out += fmt::format("\\x{:02x}", c);
      ++i;
    } else if (code < 0xA0) {
      out += fmt::format("\\u{:04x}", code);
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool stderrEnabled = true;
  LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  // Escaped before the lock is taken, so other threads do not wait for it.
  LogLine line{level, EscapeLogText(text)};
  std::lock_guard lock(s.mutex);
  // Relies on LogLevel being declared in rising order of severity.
  if (s.stderrEnabled && level >= s.stderrLevel) {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(LogLevelName(level).size()), LogLevelName(level).data(),
                 int(line.text.size()), line.text.data());
  }
  for (auto& sink : s.sinks) sink->Write(line);
}

void AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(std::move(sink));
}

void RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(State().mutex);
  auto& v = State().sinks;
  // Drops every registration of this sink. Write delivers under the same mutex, so no delivery
  // from it is still running on return.
  v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}

void SetStderrEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().stderrEnabled = enabled;
}

void SetStderrLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().stderrLevel = level;
}

}  // namespace Log

FileLogSink::FileLogSink(const std::string& path) {
  const int fd = OpenForAppending(path);
  if (fd < 0) {
    openError_ = errno;
    return;
  }
  // On success the stream owns the descriptor, and fclose in the destructor closes both. On
  // failure it is still ours to close, after errno is saved, since close may change it.
  file_ = ::fdopen(fd, "a");
  if (!file_) {
    openError_ = errno;
    ::close(fd);
  }
}

bool FileLogSink::TryLock() {
  if (!file_) return false;
  int r;
  // Only an interrupting signal causes a retry; with LOCK_NB, a lock held elsewhere fails at once.
  do r = ::flock(::fileno(file_), LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

void FileLogSink::Write(const LogLine& line) {
  if (!file_) return;
  std::fprintf(file_, "[%.*s] %s\n", int(LogLevelName(line.level).size()), LogLevelName(line.level).data(),
               line.text.c_str());
  // Flushed per line, so that lines already written survive a crash of the process.
  std::fflush(file_);
}

// Called with the log's mutex held, so the capture needs a lock of its own only
// against readers.
struct LogCapture::Sink : LogSink {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
  void Write(const LogLine& line) override {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Log::AddSink(sink_); }
LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(sink_->mutex);
  // Returns a copy, so callers can search it without the lock; lines logged meanwhile are not in
  // it.
  return sink_->lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& l : Lines())
    if (l.level == level) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  for (auto& l : Lines()) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (auto& l : Lines())
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one, and an empty
// text matches every line.
size_t LogCapture::Count(std::string_view text) const {
  size_t n = 0;
  for (auto& l : Lines())
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->lines.clear();
}

}  // namespace solvane
