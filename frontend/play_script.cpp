#include "frontend/play_script.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

const LogCapture* g_log = nullptr;

// Splits "wait-until CMD ARGS... [within SECONDS]" into the retried line and its time-out.
struct Retry {
  script::Line line;
  double timeout = 10;
  bool ok = true;
};

Retry ParseRetry(const script::Line& outer) {
  Retry r;
  std::vector<std::string> words(outer.words.begin() + 1, outer.words.end());
  if (words.size() >= 2 && words[words.size() - 2] == "within") {
    const std::string& s = words.back();
    char* end = nullptr;
    double t = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(t) || t < 0) r.ok = false;
    r.timeout = t;
    words.resize(words.size() - 2);
  }
  r.line.number = outer.number;
  r.line.text = outer.text;
  r.line.words = std::move(words);
  if (r.line.words.empty()) r.ok = false;
  return r;
}

}  // namespace

PlayScript::~PlayScript() {
  if (log_ && g_log == log_.get()) g_log = nullptr;
}

const LogCapture* PlayScript::Log() { return g_log; }

std::optional<PlayScript> PlayScript::Load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("script {}: cannot open the file", file);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(file, text.str(), error);
}

std::optional<PlayScript> PlayScript::Parse(std::string file, const std::string& text, std::string& error) {
  PlayScript s;
  s.file_ = std::move(file);
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  std::vector<std::string> problems;
  while (std::getline(in, raw)) {
    ++number;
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
    if (!script::Find(line.words[0])) {
      problems.push_back(fmt::format("{}\n  unknown command '{}'", where, line.words[0]));
      continue;
    }
    if (line.words[0] == "wait-until") {
      Retry r = ParseRetry(line);
      if (!r.ok) {
        problems.push_back(where + "\n  usage: wait-until <expect-command ...> [within SECONDS]");
        continue;
      }
      if (!script::Find(r.line.words[0])) {
        problems.push_back(fmt::format("{}\n  unknown command '{}'", where, r.line.words[0]));
        continue;
      }
      if (r.line.words[0] == "wait-until") {
        problems.push_back(where + "\n  wait-until cannot retry another wait-until");
        continue;
      }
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

void PlayScript::Begin() {
  log_ = std::make_unique<LogCapture>();
  g_log = log_.get();
}

script::Status PlayScript::Tick(Engine& engine) {
  // Commands that finish at once run back to back in one frame; the frame
  // ends at the first one that needs time (a wait, a click, a wait-until).
  for (int ran = 0; ran < kMaxCommandsPerFrame; ++ran) {
    script::Status status = TickOne(engine);
    if (status != script::Status::Done || cursor_ >= lines_.size()) return status;
    if (!advancedThisCall_) return script::Status::Pending;
  }
  return script::Status::Pending;
}

script::Status PlayScript::TickOne(Engine& engine) {
  advancedThisCall_ = false;
  if (!failure_.empty()) return script::Status::Failed;
  if (cursor_ >= lines_.size()) return script::Status::Done;
  const script::Line& line = lines_[cursor_];
  const bool fresh = !context_;
  if (fresh) {
    context_ = std::make_unique<script::Context>(engine, line);
    context_->startedAt = engine.time().time;
  }
  ++context_->calls;
  const script::CommandInfo* command = script::Find(line.words[0]);
  script::Status status = script::Status::Failed;
  try {
    status = command->run(*context_);
  } catch (const std::exception& e) {
    context_->failure = fmt::format("the command threw: {}", e.what());
  }
  if (status == script::Status::Failed) {
    failure_ = fmt::format("script {}:{}: {}\n  found: {}", file_, line.number, line.text,
                           context_->failure.empty() ? "(no details)" : context_->failure);
    return status;
  }
  if (status == script::Status::Done) {
    context_.reset();
    ++cursor_;
    // Only a command done on its first call lets the next one run in the same frame.
    advancedThisCall_ = fresh;
    return script::Status::Done;
  }
  return script::Status::Pending;
}

// ---- the runner's own commands ------------------------------------------------------

SOLVANE_SCRIPT_COMMAND(wait, "wait SECONDS", "lets SECONDS of game time pass") {
  auto s = ctx.FloatArg(0);
  if (!s || *s < 0) return ctx.Fail(fmt::format("'{}' is not a number of seconds", ctx.Arg(0)));
  return ctx.engine.time().time - ctx.startedAt >= double(*s) - 1e-6 ? script::Status::Done
                                                                     : script::Status::Pending;
}

SOLVANE_SCRIPT_COMMAND(wait_frames, "wait-frames N", "lets N frames pass") {
  auto n = ctx.IntArg(0);
  if (!n || *n < 0) return ctx.Fail(fmt::format("'{}' is not a number of frames", ctx.Arg(0)));
  return ctx.calls > *n ? script::Status::Done : script::Status::Pending;
}

SOLVANE_SCRIPT_COMMAND(wait_until, "wait-until COMMAND ARGS... [within SECONDS]",
                       "retries an expectation every frame until it holds (default time-out 10 s)") {
  Retry r = ParseRetry(ctx.line);
  const script::CommandInfo* inner = r.ok ? script::Find(r.line.words[0]) : nullptr;
  if (!inner) return ctx.Fail("usage: wait-until <expect-command ...> [within SECONDS]");
  script::Context attempt(ctx.engine, r.line);
  attempt.startedAt = ctx.startedAt;
  attempt.calls = ctx.calls;
  script::Status s = inner->run(attempt);
  if (s == script::Status::Done) return s;
  if (ctx.engine.time().time - ctx.startedAt >= r.timeout - 1e-6)
    return ctx.Fail(fmt::format("still not so after {} s: {}", r.timeout,
                                attempt.failure.empty() ? "(still pending)" : attempt.failure));
  return script::Status::Pending;
}

SOLVANE_SCRIPT_COMMAND(quit, "quit", "ends the game after this frame, as the player quitting would") {
  ctx.engine.Quit();
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_log, "expect-log TEXT...",
                       "some log line since the script began contains TEXT") {
  const LogCapture* log = PlayScript::Log();
  const std::string text = ctx.Rest(0);
  if (text.empty()) return ctx.Fail("expect-log needs a text");
  if (log && log->Contains(text)) return script::Status::Done;
  auto lines = log ? log->Texts() : std::vector<std::string>{};
  return ctx.Fail(fmt::format("no log line contains \"{}\" ({} lines, last: \"{}\")", text, lines.size(),
                              lines.empty() ? "" : lines.back()));
}

SOLVANE_SCRIPT_COMMAND(expect_no_log, "expect-no-log TEXT...",
                       "no log line since the script began contains TEXT") {
  const LogCapture* log = PlayScript::Log();
  const std::string text = ctx.Rest(0);
  if (text.empty()) return ctx.Fail("expect-no-log needs a text");
  if (log)
    for (auto& l : log->Texts())
      if (l.find(text) != std::string::npos) return ctx.Fail(fmt::format("the log has \"{}\"", l));
  return script::Status::Done;
}

namespace {

// The value at `key` as the script writes it, or nothing when the key is missing.
std::optional<std::string> PrefText(const Prefs& prefs, const std::string& key) {
  if (!prefs.HasKey(key)) return std::nullopt;
  // A key holds one type: a string reads back the same under two different defaults.
  std::string a = prefs.GetString(key, "\x01");
  if (a != "\x01" || prefs.GetString(key, "\x02") != "\x02") return a;
  return std::to_string(prefs.GetInt(key, 0));
}

}  // namespace

SOLVANE_SCRIPT_COMMAND(set_pref, "set-pref KEY int|string VALUE", "writes a preference") {
  Prefs* prefs = ctx.engine.prefs();
  if (!prefs) return ctx.Fail("there is no preference store");
  if (ctx.ArgCount() < 3) return ctx.Fail("usage: set-pref KEY int|string VALUE");
  const std::string& key = ctx.Arg(0);
  if (ctx.Arg(1) == "int") {
    auto v = ctx.IntArg(2);
    if (!v) return ctx.Fail(fmt::format("'{}' is not an int", ctx.Arg(2)));
    prefs->SetInt(key, *v);
  } else if (ctx.Arg(1) == "string") {
    prefs->SetString(key, ctx.Rest(2));
  } else {
    return ctx.Fail(fmt::format("the type is int or string, not '{}'", ctx.Arg(1)));
  }
  return script::Status::Done;
}

SOLVANE_SCRIPT_COMMAND(expect_pref, "expect-pref KEY VALUE", "the store holds VALUE at KEY") {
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
  if (!prefs) return script::Status::Done;
  auto found = PrefText(*prefs, ctx.Arg(0));
  if (found) return ctx.Fail(fmt::format("'{}' holds \"{}\"", ctx.Arg(0), *found));
  return script::Status::Done;
}

}  // namespace solvane
