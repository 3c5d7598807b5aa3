#pragma once
// A play script: one command per line, '#' starts a comment, words split as
// script::SplitWords does. The runner calls Tick once per frame; the current
// command runs every frame until it is done. Commands done at once are
// followed by the next in the same frame, so a frame passes only where a
// command needs time. See docs/play-scripts.md.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/script/commands.h"

namespace solvane {

class PlayScript {
 public:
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

  // The log since the running script began (for expect-log); null when none runs.
  static const LogCapture* Log();

 private:
  PlayScript() = default;
  std::string file_;
  std::vector<script::Line> lines_;
  script::Status TickOne(Engine& engine);
  static constexpr int kMaxCommandsPerFrame = 10000;
  size_t cursor_ = 0;
  bool advancedThisCall_ = false;
  bool quit_ = false;
  std::unique_ptr<script::Context> context_;
  std::unique_ptr<LogCapture> log_;
  std::string failure_;
};

}  // namespace solvane
