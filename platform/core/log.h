#pragma once
// Engine log: info / warning / error lines delivered to sinks. Safe to call
// from any thread (the ads and consent stand-ins log from their workers).
//
// Log text often quotes what came from outside (damaged files, refused
// addresses), so every line is made safe before any sink sees it: the log
// file stays valid UTF-8 and nothing reaches a terminal as a control sequence.
// See EscapeLogText.

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// What Log::Write does to every text: bytes that are not valid UTF-8 become
// "\xHH", control characters become "\t", "\r" or "\xHH" (C1 controls
// "\u0080".."\u009f"). A line feed inside the text still breaks the line, but
// the continuation always starts with a blank, so it cannot pass for a line of
// its own ("[error] ..."); a line feed at the end is escaped. Backslashes are
// left as they are.
std::string EscapeLogText(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

namespace Log {

void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

void AddSink(std::shared_ptr<LogSink> sink);
void RemoveSink(const std::shared_ptr<LogSink>& sink);
// The stderr sink is on by default; tests and the headless runner may quiet it.
void SetStderrEnabled(bool enabled);
// Minimum level printed on stderr (all levels still reach the other sinks).
void SetStderrLevel(LogLevel level);

}  // namespace Log

// Appends every line to a file (the log file in the data directory). The file
// is opened without following a symbolic link at its name (a planted link must
// not make the game append to its target), only when it is a regular file, and
// is the player's alone (0600).
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  bool ok() const { return file_ != nullptr; }
  // Why it could not be opened (an errno value: ELOOP for a link at its name); 0 when ok.
  int openError() const { return openError_; }
  void Write(const LogLine& line) override;
  // Takes the file's advisory lock (flock) without waiting: a data directory
  // belongs to one running game, and its log is the file that says so. The
  // kernel drops the lock when the holder exits or is killed. False when
  // another process holds it (or it cannot be taken).
  bool TryLock();

 private:
  std::FILE* file_ = nullptr;
  int openError_ = 0;
};

// Keeps lines in memory while it lives; tests and play scripts read it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(std::string_view text) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace solvane
