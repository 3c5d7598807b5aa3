#pragma once
// A play script: one command per line, '#' starts a comment, words split as
// script::SplitWords does. The runner calls Tick once per frame; the current
// command runs every frame until it is done. Commands done at once are
// followed by the next in the same frame, so a frame passes only where a
// command needs time. See docs/play-scripts.md.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frontend/record/session.h"
#include "platform/core/log.h"
#include "platform/script/commands.h"

namespace solvane {

class PlayScript {
 public:
  // A log line held for the log-reading commands.
  struct HeldLine {
    LogLevel level = LogLevel::Info;
    std::string text;
  };

  // Reads and checks the whole script: every command (and every command that
  // wait-until retries) must be known and its words must fit its usage
  // (script::CheckWords), and nothing may follow quit. Nothing, with `error`
  // naming every refused line, otherwise.
  static std::optional<PlayScript> Load(const std::string& file, std::string& error);
  static std::optional<PlayScript> Parse(std::string file, const std::string& text, std::string& error);

  PlayScript(PlayScript&&) = default;
  PlayScript& operator=(PlayScript&&) = default;
  ~PlayScript();

  // Starts capturing the log (expect-log and expect-no-error look at lines since this call).
  void Begin();
  // Runs the current command once. Done when the last command is done.
  script::Status Tick(Engine& engine);

  const std::string& file() const { return file_; }
  int commandCount() const { return int(lines_.size()); }
  int finishedCommands() const { return int(cursor_); }
  // The script ran its quit command (which ends it, as its last line).
  bool quit() const { return quit_; }
  // The line being run (or the one that failed); null once done.
  const script::Line* current() const { return cursor_ < lines_.size() ? &lines_[cursor_] : nullptr; }
  // "script FILE:LINE: <line>" and what was found instead, after a failure.
  const std::string& failure() const { return failure_; }

  // A recorded session's header (its first line, frontend/record/session.h).
  const std::optional<record::Session>& session() const { return session_; }

  // What the log-reading commands need of the log since the script began:
  // held as the lines go by, for the texts the script's lines look for, so
  // that a long run keeps a few lines, not all of them.
  class WatchedLog;
  // The running script's; null when none runs.
  static const WatchedLog* Log();

 private:
  PlayScript() = default;
  std::string file_;
  std::vector<script::Line> lines_;
  script::Status TickOne(Engine& engine);
  static constexpr int kMaxCommandsPerFrame = 10000;
  // Far beyond the longest recorded session.
  static constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
  size_t cursor_ = 0;
  bool advancedThisCall_ = false;
  bool quit_ = false;
  std::unique_ptr<script::Context> context_;
  std::shared_ptr<WatchedLog> log_;
  std::optional<record::Session> session_;
  std::string failure_;
};

// The log of a running script, as far as its lines can ask about it.
class PlayScript::WatchedLog : public LogSink {
 public:
  // What a line looks for; the texts are the words after the command (after the level).
  enum class Ask { Contains, ContainsAtLevel, ErrorWithout };
  void Watch(Ask ask, LogLevel level, std::string text);
  void Write(const LogLine& line) override;

  size_t lines() const;
  std::optional<HeldLine> last() const;
  size_t errors() const;
  std::optional<HeldLine> firstError() const;
  // The first line that answers the question, if any. Nothing has an answer
  // that was not watched (false: the script did not ask so).
  bool Watched(Ask ask, LogLevel level, const std::string& text) const;
  std::optional<HeldLine> First(Ask ask, LogLevel level, const std::string& text) const;

 private:
  struct Question {
    Ask ask;
    LogLevel level;
    std::string text;
    std::optional<HeldLine> first;
  };
  const Question* Find(Ask ask, LogLevel level, const std::string& text) const;
  mutable std::mutex mutex_;
  std::vector<Question> questions_;
  size_t lines_ = 0, errors_ = 0;
  std::optional<HeldLine> last_, firstError_;
};

}  // namespace solvane
