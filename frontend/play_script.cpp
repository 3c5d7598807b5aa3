/*
 * Reads a play script, checks every line before anything runs, then carries it out against the
 * engine a frame at a time. Parse turns text into lines, Begin starts a log sink primed with the
 * questions the script will ask, and Tick runs commands until one needs more time. The commands
 * defined here report back through two file-level globals, one for the running script's log and
 * one for a quit request. Begin has to come before the first Tick, since the log expectations fail
 * when no log is set.
 */
#include "frontend/play_script.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "frontend/record/recorder.h"
#include "platform/core/stored_file.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

// Points at the log owned by the script that last ran Begin; it does not keep that log alive, so
// the destructor has to clear it.
const PlayScript::WatchedLog* g_log = nullptr;
// Set by the quit command; the script that ran it reads it.
bool g_quitAsked = false;

// The longest a wait or a wait-until may take, in game time.
constexpr double kMaxWaitSeconds = 86400;

// Splits "wait-until CMD ARGS... [within SECONDS]" into the retried line and its time-out.
struct Retry {
  script::Line line;
  // The time-out in seconds when no "within" is given; the help text of wait-until states the same
  // 10.
  double timeout = 10;
  bool ok = true;
};

// Works on the words after wait-until: "expect-log Ready within 5" gives a time-out of 5 and
// leaves "expect-log Ready". The check at load, the questions set up in Begin and the command
// itself all call this, so they agree on where the retried text ends.
Retry ParseRetry(const script::Line& outer) {
  Retry r;
  std::vector<std::string> words(outer.words.begin() + 1, outer.words.end());
  if (words.size() >= 2 && words[words.size() - 2] == "within") {
    auto t = script::ParseNumber(words.back(), 0, kMaxWaitSeconds);
    // A time-out that is no number or out of range only clears ok; the 0 stored next is a filler
    // that callers must not use.
    if (!t) r.ok = false;
    r.timeout = t.value_or(0);
    words.resize(words.size() - 2);
  }
  r.line.number = outer.number;
  r.line.text = outer.text;
  r.line.words = std::move(words);
  // "wait-until within 5" has nothing left to retry. Callers test ok before they read words[0],
  // which would not exist here.
  if (r.line.words.empty()) r.ok = false;
  return r;
}

// What is wrong with a line before it runs: an unknown command, words that do
// not fit its signature, and for wait-until the same of the retried line.
std::optional<std::string> CheckLine(const script::Line& line) {
  const script::CommandInfo* command = script::Find(line.words[0]);
  if (!command) return fmt::format("unknown command '{}'", line.words[0]);
  if (line.words[0] != "wait-until") return script::CheckWords(*command, line.words);
  // wait-until skips the plain signature check: its own shape is judged by ParseRetry, and the
  // words after it by the retried command's signature.
  Retry r = ParseRetry(line);
  if (!r.ok)
    return fmt::format("usage: wait-until <expect-command ...> [within SECONDS], SECONDS from 0 to {}",
                       kMaxWaitSeconds);
  const script::CommandInfo* inner = script::Find(r.line.words[0]);
  if (!inner) return fmt::format("unknown command '{}'", r.line.words[0]);
  if (r.line.words[0] == "wait-until") return "wait-until cannot retry another wait-until";
  return script::CheckWords(*inner, r.line.words);
}

std::optional<LogLevel> LevelNamed(std::string_view name) {
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (LogLevelName(l) == name) return l;
  return std::nullopt;
}

// Words from..end joined by single blanks, as Context::Rest gives them.
std::string Joined(const std::vector<std::string>& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

using Ask = PlayScript::WatchedLog::Ask;

// What a log-reading line will ask of the log; nothing for other lines.
struct LogQuestion {
  Ask ask;
  LogLevel level;
  std::string text;
};
// Index 0 here is the command itself, so Joined(words, 1) must equal what the command later reads
// with Rest(0), and Joined(words, 2) what it reads with Rest(1). The texts are compared for
// equality afterwards. A new command that asks the log through LogFor needs a case here, or it
// fails as not watched.
std::optional<LogQuestion> QuestionOf(const std::vector<std::string>& words) {
  const std::string& c = words[0];
  if (c == "expect-log" || c == "expect-no-log")
    return LogQuestion{Ask::Contains, LogLevel::Info, Joined(words, 1)};
  if (c == "expect-only-errors") return LogQuestion{Ask::ErrorWithout, LogLevel::Error, Joined(words, 1)};
  if (c == "expect-log-level" && words.size() > 1)
    if (auto level = LevelNamed(words[1])) return LogQuestion{Ask::ContainsAtLevel, *level, Joined(words, 2)};
  return std::nullopt;
}

}  // namespace

// ---- the watched log ------------------------------------------------------------------

void PlayScript::WatchedLog::Watch(Ask ask, LogLevel level, std::string text) {
  std::lock_guard lock(mutex_);
  // The level matters to ContainsAtLevel alone; for the others it is set to one fixed value so
  // that equal questions compare equal. Find does the same, and the two must stay in step.
  if (ask != Ask::ContainsAtLevel) level = ask == Ask::ErrorWithout ? LogLevel::Error : LogLevel::Info;
  for (const Question& q : questions_)
    if (q.ask == ask && q.level == level && q.text == text) return;
  questions_.push_back({ask, level, std::move(text), std::nullopt});
}

// Judges each line against the open questions as it arrives, so the log itself is never stored:
// what stays is two counts, the last line, the first error and the first answer to each question.
// A question must therefore be registered before the lines it is about.
void PlayScript::WatchedLog::Write(const LogLine& line) {
  std::lock_guard lock(mutex_);
  ++lines_;
  last_ = HeldLine{line.level, line.text};
  // The post-increment counts each error, but the test holds only at the first one. It copies
  // last_, so last_ must already hold this line.
  if (line.level == LogLevel::Error && !errors_++) firstError_ = last_;
  for (Question& q : questions_) {
    // An answered question keeps its first line and is not searched again.
    if (q.first) continue;
    const bool contains = line.text.find(q.text) != std::string::npos;
    // ErrorWithout looks for a counterexample: with the text "timeout", an error line "disk full"
    // answers it, while an info line "disk full" does not.
    const bool answers = q.ask == Ask::Contains          ? contains
                         : q.ask == Ask::ContainsAtLevel ? contains && line.level == q.level
                                                         : !contains && line.level == LogLevel::Error;
    if (answers) q.first = last_;
  }
}

size_t PlayScript::WatchedLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::optional<PlayScript::HeldLine> PlayScript::WatchedLog::last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

size_t PlayScript::WatchedLog::errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

std::optional<PlayScript::HeldLine> PlayScript::WatchedLog::firstError() const {
  std::lock_guard lock(mutex_);
  return firstError_;
}

// Takes no lock itself: the callers already hold mutex_, and a std::mutex must not be locked twice
// by one thread. The pointer leads into questions_, so it should not be used after the lock is
// released.
const PlayScript::WatchedLog::Question* PlayScript::WatchedLog::Find(Ask ask, LogLevel level,
                                                                     const std::string& text) const {
  if (ask != Ask::ContainsAtLevel) level = ask == Ask::ErrorWithout ? LogLevel::Error : LogLevel::Info;
  for (const Question& q : questions_)
    if (q.ask == ask && q.level == level && q.text == text) return &q;
  return nullptr;
}

bool PlayScript::WatchedLog::Watched(Ask ask, LogLevel level, const std::string& text) const {
  std::lock_guard lock(mutex_);
  return Find(ask, level, text) != nullptr;
}

// Nothing comes back both for a question without an answer and for one that was never registered;
// Watched tells the two apart.
std::optional<PlayScript::HeldLine> PlayScript::WatchedLog::First(Ask ask, LogLevel level,
                                                                  const std::string& text) const {
  std::lock_guard lock(mutex_);
  const Question* q = Find(ask, level, text);
  return q ? q->first : std::nullopt;
}

// ---- the script ----------------------------------------------------------------------

PlayScript::~PlayScript() {
  // There is no log when Begin never ran, and so no sink to remove.
  if (!log_) return;
  Log::RemoveSink(log_);
  // Another script may have begun since and set its own log, which must stay in place.
  if (g_log == log_.get()) g_log = nullptr;
}

const PlayScript::WatchedLog* PlayScript::Log() { return g_log; }

std::optional<PlayScript> PlayScript::Load(const std::string& file, std::string& error) {
  // A device or a FIFO given as the script is refused, not read for ever.
  const StoredFileRead read = ReadStoredFile(file, kMaxScriptBytes);
  if (read.state != StoredFileRead::State::Read) {
    error = fmt::format("script {}: {}", file,
                        read.state == StoredFileRead::State::Missing ? "cannot open the file" : read.error);
    return std::nullopt;
  }
  return Parse(file, read.bytes, error);
}

// Goes on after a bad line so that the error lists all the problems at once, and gives no script
// if there was one. Blank lines and lines starting with # are skipped but still counted, so the
// numbers match the file.
std::optional<PlayScript> PlayScript::Parse(std::string file, const std::string& text, std::string& error) {
  PlayScript s;
  s.file_ = std::move(file);
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  std::vector<std::string> problems;
  while (std::getline(in, raw)) {
    ++number;
    // getline leaves the carriage return of a CRLF line ending in place; without this it would
    // become part of the last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    std::string trimmed = raw.substr(first);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
    auto words = script::SplitWords(trimmed);
    const std::string where = fmt::format("script {}:{}: {}", s.file_, number, trimmed);
    if (!words) {
      problems.push_back(where + "\n  a quoted text is not closed");
      continue;
    }
    script::Line line{number, trimmed, std::move(*words)};
    if (auto problem = CheckLine(line)) {
      problems.push_back(fmt::format("{}\n  {}", where, *problem));
      continue;
    }
    if (line.words[0] == record::kSessionCommand) {
      std::string problem;
      // Reading w[1] to w[5] relies on CheckLine having matched the words to the command's
      // signature above.
      const auto& w = line.words;
      // Only accepted commands are in lines_, so comments may stand before the header, but a
      // second header is refused as well.
      if (!s.lines_.empty())
        problem = "a recorded session's header must be the first command";
      else if (auto session = record::ParseSession(w[1], w[2], w[3], w[4], w[5], problem))
        s.session_ = *session;
      if (!problem.empty()) {
        problems.push_back(fmt::format("{}\n  {}", where, problem));
        continue;
      }
    }
    // Lines after quit are never added, so quit stays the last entry and each later command is
    // reported, not just the next one.
    if (!s.lines_.empty() && s.lines_.back().words[0] == "quit") {
      problems.push_back(where + "\n  no command runs after quit");
      continue;
    }
    s.lines_.push_back(std::move(line));
  }
  if (!problems.empty()) {
    error.clear();
    for (auto& p : problems) error += (error.empty() ? "" : "\n") + p;
    return std::nullopt;
  }
  return s;
}

// Every question is registered before the sink is added, so no line can arrive while a question is
// still unknown. Calling it again drops the old log and starts with empty counts.
void PlayScript::Begin() {
  if (log_) Log::RemoveSink(log_);
  log_ = std::make_shared<WatchedLog>();
  for (const script::Line& line : lines_) {
    // A wait-until asks what the line it retries asks.
    const std::vector<std::string> words =
        line.words[0] == "wait-until" ? ParseRetry(line).line.words : line.words;
    if (auto q = QuestionOf(words)) log_->Watch(q->ask, q->level, q->text);
  }
  Log::AddSink(log_);
  g_log = log_.get();
  g_quitAsked = false;
}

script::Status PlayScript::Tick(Engine& engine) {
  // Commands that finish at once run back to back in one frame; the frame
  // ends at the first one that needs time (a wait, a click, a wait-until).
  for (int ran = 0; ran < kMaxCommandsPerFrame; ++ran) {
    script::Status status = TickOne(engine);
    // Done is passed on only when the script is over, by its last line or by quit; a command that
    // finishes in the middle leads to the next round or to Pending.
    if (status != script::Status::Done || cursor_ >= lines_.size() || quit_) return status;
    // A "wait 1" that ends on a later frame arrives here with the flag unset, so the command after
    // it starts in the next frame.
    if (!advancedThisCall_) return script::Status::Pending;
  }
  return script::Status::Pending;
}

// Makes one call to the current command. The context lives from a command's first call to its
// last, so a missing context means that a new command starts and its start time has to be noted.
script::Status PlayScript::TickOne(Engine& engine) {
  advancedThisCall_ = false;
  // A failure is final: later calls keep returning Failed and run nothing.
  if (!failure_.empty()) return script::Status::Failed;
  if (cursor_ >= lines_.size() || quit_) return script::Status::Done;
  const script::Line& line = lines_[cursor_];
  const bool fresh = !context_;
  if (fresh) {
    context_ = std::make_unique<script::Context>(engine, line);
    context_->startedAt = engine.time().time;
  }
  // The count goes up before the command runs, so a command sees 1 on its first call; wait-frames
  // depends on that.
  ++context_->calls;
  const script::CommandInfo* command = script::Find(line.words[0]);
  // Starting from Failed makes a command that throws count as failed, with the exception's text as
  // the reason.
  script::Status status = script::Status::Failed;
  // Cleared before each call, so that quit_ below reflects this command and not an earlier one.
  g_quitAsked = false;
  try {
    status = command->run(*context_);
  } catch (const std::exception& e) {
    context_->failure = fmt::format("the command threw: {}", e.what());
  }
  // A command that reads its own words must not leave any unread.
  if (status != script::Status::Failed && fresh && !command->params &&
      context_->ArgsRead() < context_->ArgCount()) {
    // The number of words read is also the index of the first unread one, which is the word the
    // message names.
    status = context_->Fail(fmt::format("unexpected word '{}' after the command; usage: {}",
                                        context_->Arg(context_->ArgsRead()), command->usage));
  }
  if (status == script::Status::Failed) {
    failure_ = fmt::format("script {}:{}: {}\n  found: {}", file_, line.number, line.text,
                           context_->failure.empty() ? "(no details)" : context_->failure);
    return status;
  }
  if (status == script::Status::Done) {
    quit_ = g_quitAsked;
    // Without a context the next call treats the following line as a new command.
    context_.reset();
    ++cursor_;
    // Only a command done on its first call lets the next one run in the same
    // frame; next-frame ends exactly one frame (a recorded frame), so the
    // commands after it run in the next one.
    advancedThisCall_ = fresh || line.words[0] == "next-frame";
    return script::Status::Done;
  }
  return script::Status::Pending;
}

// ---- the runner's own commands ------------------------------------------------------

SOLVANE_SCRIPT_COMMAND(wait, "wait SECONDS", "lets SECONDS of game time pass") {
  auto s = ctx.NumberArg(0, 0, kMaxWaitSeconds);
  if (!s) return ctx.Fail(fmt::format("'{}' is not a number of seconds", ctx.Arg(0)));
  // Game time is a sum of frame steps, so sixty steps of 1/60 may fall a hair short of 1. The 1e-6
  // keeps "wait 1" from taking an extra frame for that.
  return ctx.engine.time().time - ctx.startedAt >= *s - 1e-6 ? script::Status::Done : script::Status::Pending;
}

SOLVANE_SCRIPT_COMMAND(wait_frames, "wait-frames N", "lets N frames pass") {
  auto n = ctx.IntArg(0);
  if (!n || *n < 0) return ctx.Fail(fmt::format("'{}' is not a number of frames", ctx.Arg(0)));
  // With N = 2 the calls numbered 1 and 2 are pending and the third is done, so two frames pass. N
  // = 0 is done on the first call.
  return ctx.calls > *n ? script::Status::Done : script::Status::Pending;
}

SOLVANE_SCRIPT_COMMAND(wait_until, "wait-until COMMAND ARGS... [within SECONDS]",
                       "runs the expectation COMMAND every frame until it holds; fails after the time-out "
                       "(10 s by default) with what COMMAND last found") {
  // Reading the words here marks them as used; otherwise TickOne would report them as unexpected.
  ctx.Rest(0);  // the words are the retried line's
  Retry r = ParseRetry(ctx.line);
  const script::CommandInfo* inner = r.ok ? script::Find(r.line.words[0]) : nullptr;
  if (!inner) return ctx.Fail("usage: wait-until <expect-command ...> [within SECONDS]");
  script::Context attempt(ctx.engine, r.line);
  // The attempt is built anew each frame, so it takes over the start time and call count of the
  // outer command. A retried command that measures either sees the whole wait, not just one frame.
  attempt.startedAt = ctx.startedAt;
  attempt.calls = ctx.calls;
  script::Status s = inner->run(attempt);
  if (s == script::Status::Done) return s;
  // The time is checked after the attempt, so "within 0" still gives the command one try.
  if (ctx.engine.time().time - ctx.startedAt >= r.timeout - 1e-6)
    return ctx.Fail(fmt::format("still not so after {} s: {}", r.timeout,
                                attempt.failure.empty() ? "(still pending)" : attempt.failure));
  return script::Status::Pending;
}

SOLVANE_SCRIPT_COMMAND(quit, "quit",
                       "ends the game after this frame, as the player quitting would; the script passes") {
  ctx.engine.Quit();
  // TickOne copies this into quit_ once the command is done, and Tick then reports the script as
  // finished.
  g_quitAsked = true;
  return script::Status::Done;
}

namespace {

std::string Quoted(const PlayScript::HeldLine& line) {
  return fmt::format("[{}] {}", LogLevelName(line.level), line.text);
}

// The running script's log, or a failure when there is none or it does not watch this question.
const PlayScript::WatchedLog* LogFor(script::Context& ctx, Ask ask, LogLevel level, const std::string& text) {
  const PlayScript::WatchedLog* log = PlayScript::Log();
  if (!log) {
    ctx.Fail("no script log is kept (no script runs)");
    return nullptr;
  }
  // Without this check an unregistered question would look like one that no line has answered, and
  // expect-no-log would pass without having watched anything.
  if (!log->Watched(ask, level, text)) {
    ctx.Fail(fmt::format("the script's log does not watch for \"{}\"", text));
    return nullptr;
  }
  return log;
}

// Some line (at `level`, if given) contains `text`.
script::Status ExpectLog(script::Context& ctx, std::optional<LogLevel> level, const std::string& text) {
  const Ask ask = level ? Ask::ContainsAtLevel : Ask::Contains;
  const PlayScript::WatchedLog* log = LogFor(ctx, ask, level.value_or(LogLevel::Info), text);
  if (!log) return script::Status::Failed;
  if (log->First(ask, level.value_or(LogLevel::Info), text)) return script::Status::Done;
  const auto last = log->last();
  return ctx.Fail(fmt::format("no {}log line contains \"{}\" ({} lines, last: \"{}\")",
                              level ? fmt::format("{} ", LogLevelName(*level)) : "", text, log->lines(),
                              last ? Quoted(*last) : ""));
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(expect_log, "expect-log TEXT...",
                       "some log line since the script began contains TEXT (at any level)") {
  return ExpectLog(ctx, std::nullopt, ctx.Rest(0));
}

SOLVANE_SCRIPT_COMMAND(expect_log_level, "expect-log-level info|warning|error TEXT...",
                       "some log line at that level since the script began contains TEXT") {
  return ExpectLog(ctx, LevelNamed(ctx.Arg(0)), ctx.Rest(1));
}

// Judges only the lines written up to this call, so it belongs after the steps it is meant to
// guard.
SOLVANE_SCRIPT_COMMAND(
    expect_no_log, "expect-no-log TEXT...",
    "no log line since the script began contains TEXT (the level is not part of the line)") {
  const std::string text = ctx.Rest(0);
  const PlayScript::WatchedLog* log = LogFor(ctx, Ask::Contains, LogLevel::Info, text);
  if (!log) return script::Status::Failed;
  if (auto found = log->First(Ask::Contains, LogLevel::Info, text))
    return ctx.Fail(fmt::format("the log has \"{}\"", Quoted(*found)));
  return script::Status::Done;
}

// No running script counts as no errors. The first error can be read without a check further down
// because Write stores it under the same lock that raises the count from 0.
SOLVANE_SCRIPT_COMMAND(expect_no_error, "expect-no-error",
                       "no log line at error level since the script began (the closing guard of a script)") {
  const PlayScript::WatchedLog* log = PlayScript::Log();
  const size_t errors = log ? log->errors() : 0;
  if (!errors) return script::Status::Done;
  return ctx.Fail(fmt::format("{} error line{}, the first: \"{}\"", errors, errors == 1 ? "" : "s",
                              log->firstError()->text));
}

// Two conditions make up the rule: no error lacks the text, and there is at least one error. With
// errors "disk full" and "net down", the text "disk" fails on the second.
SOLVANE_SCRIPT_COMMAND(expect_only_errors, "expect-only-errors TEXT...",
                       "the closing guard of a script that provokes errors: some line at error level since "
                       "the script began, and every one contains TEXT") {
  const std::string text = ctx.Rest(0);
  const PlayScript::WatchedLog* log = LogFor(ctx, Ask::ErrorWithout, LogLevel::Error, text);
  if (!log) return script::Status::Failed;
  if (auto without = log->First(Ask::ErrorWithout, LogLevel::Error, text))
    return ctx.Fail(fmt::format("an error line without \"{}\": \"{}\"", text, without->text));
  if (!log->errors()) return ctx.Fail(fmt::format("no error line (expected some with \"{}\")", text));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(log, "log info|warning|error TEXT...",
                       "writes TEXT to the engine log at that level (to mark a step of the script)") {
  // LevelNamed gives nothing for a word that is not a level name, so this relies on the first word
  // having been checked against the signature before the command runs.
  Log::Write(*LevelNamed(ctx.Arg(0)), ctx.Rest(1));
  return script::Status::Done;
}

namespace {

// The value at `key` as the script writes it, or nothing when the key is missing.
std::optional<std::string> PrefText(const Prefs& prefs, const std::string& key) {
  auto value = record::ReadPref(prefs, key);
  return value ? std::optional<std::string>(std::move(value->text)) : std::nullopt;
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(
    set_pref, "set-pref KEY int|string VALUE...",
    "writes a preference (a string is the rest of the line); fails if the store refuses it") {
  Prefs* prefs = ctx.engine.prefs();
  if (!prefs) return ctx.Fail("there is no preference store");
  const std::string& key = ctx.Arg(0);
  std::string want;
  if (ctx.Arg(1) == "int") {
    auto v = ctx.IntArg(2);
    // The count makes sure that nothing follows the number; a string value may be several words,
    // an int only one.
    if (!v || ctx.ArgCount() != 3) return ctx.Fail(fmt::format("'{}' is not an int", ctx.Rest(2)));
    prefs->SetInt(key, *v);
    want = std::to_string(*v);
  } else {
    want = ctx.Rest(2);
    prefs->SetString(key, want);
  }
  // The store refuses some writes (texts that are not UTF-8) with an error line only.
  const auto held = PrefText(*prefs, key);
  // The value is read back and compared as text, with the int in decimal. A missing key differs
  // from every text, even the empty one, so a refused first write is noticed too.
  if (held != want)
    return ctx.Fail(fmt::format("the store refused the write; '{}' {}", key,
                                held ? fmt::format("holds \"{}\"", *held) : std::string("is not set")));
  return script::Status::Done;
}

// Only the text is compared, not the stored type: the int 5 and the string "5" both match 5.
SOLVANE_SCRIPT_COMMAND(expect_pref, "expect-pref KEY VALUE",
                       "the store holds VALUE at KEY (ints compared as decimal text)") {
  Prefs* prefs = ctx.engine.prefs();
  if (!prefs) return ctx.Fail("there is no preference store");
  auto found = PrefText(*prefs, ctx.Arg(0));
  const std::string want = ctx.Rest(1);
  if (!found) return ctx.Fail(fmt::format("no key '{}'", ctx.Arg(0)));
  if (*found != want) return ctx.Fail(fmt::format("'{}' holds \"{}\"", ctx.Arg(0), *found));
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_no_pref, "expect-no-pref KEY", "the store has no KEY") {
  Prefs* prefs = ctx.engine.prefs();
  // Without a store no key can exist, so this passes where expect-pref fails.
  if (!prefs) return script::Status::Done;
  auto found = PrefText(*prefs, ctx.Arg(0));
  if (found) return ctx.Fail(fmt::format("'{}' holds \"{}\"", ctx.Arg(0), *found));
  return script::Status::Done;
}

}  // namespace solvane
