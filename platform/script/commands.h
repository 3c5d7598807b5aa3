#pragma once
// Play-script commands. Each subsystem registers its own commands from its own
// file; the headless runner reads a script line by line, splits it into words
// and runs the command named by the first word once per frame until it is done.
//
//   SOLVANE_SCRIPT_COMMAND(expect_pref, "expect-pref KEY VALUE", "the store holds VALUE at KEY") {
//     ...
//     return ctx.Fail("found 3");   // or return script::Status::Done;
//   }
//
// A command that needs frames to pass returns Pending and is called again next
// frame. "wait-until <expect command...>" retries an expectation every frame
// until it holds or its time-out passes.
//
// The usage text is also the command's signature, checked for every line of a
// script before anything runs (CheckWords):
//   WORD        one word; a quoted "text" in the script is one word
//   a|b|c       one of these words (a single lowercase word stands for itself)
//   "TEXT"      one word, shown quoted because it has blanks
//   WORD...     one or more words (last only)
//   [...]       optional, all or nothing (at the end only)
// These placeholders must be numbers, finite and in range: SECONDS (0 to one
// day), DELTA (seconds, either sign), N (a count), X, Y, YAW, PITCH, DAY and
// PROFILE; REGEX must be a valid regular expression. A usage that does not read
// this way (alternatives of several words) leaves its words to the command,
// and a word it never reads fails the line when it runs.

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {
class Engine;
}

namespace solvane::script {

enum class Status { Done, Pending, Failed };

struct Line {
  int number = 0;
  std::string text;                // the line as written
  std::vector<std::string> words;  // split on blanks; "quoted text" is one word, quotes removed
};

// The one number reader of the commands: the whole word, finite, from `min` to
// `max`. Nothing otherwise ("nan", "inf", "1e999", "2x", "" are refused).
std::optional<double> ParseNumber(std::string_view word, double min = -std::numeric_limits<float>::max(),
                                  double max = std::numeric_limits<float>::max());
std::optional<long long> ParseInteger(std::string_view word, long long min = std::numeric_limits<int>::min(),
                                      long long max = std::numeric_limits<int>::max());

class Context {
 public:
  Context(Engine& engine, const Line& line) : engine(engine), line(line) {}

  Engine& engine;
  const Line& line;
  double startedAt = 0;  // game time when the command first ran
  int calls = 0;         // how many times it has run, counting this one
  std::string failure;   // what Fail said

  size_t ArgCount() const { return line.words.empty() ? 0 : line.words.size() - 1; }
  const std::string& Arg(size_t i) const;  // the i-th word after the command (empty if missing)
  // Numbers through ParseNumber / ParseInteger: finite, and an int or a float.
  std::optional<int> IntArg(size_t i) const;
  std::optional<float> FloatArg(size_t i) const;
  std::optional<double> NumberArg(size_t i, double min, double max) const;
  // Words i.. joined by single spaces.
  std::string Rest(size_t i) const;
  // How many words after the command it has read (Arg, Rest and the number readers count).
  size_t ArgsRead() const { return read_; }
  Status Fail(std::string message) {
    failure = std::move(message);
    return Status::Failed;
  }

 private:
  mutable size_t read_ = 0;
};

// One word a command takes, read from its usage.
struct Param {
  enum class Kind { Word, Choice, Number, Integer, Regex };
  Kind kind = Kind::Word;
  std::string name;                  // as the usage writes it
  std::vector<std::string> choices;  // Choice
  double min = 0, max = 0;           // Number, Integer
  int group = -1;                    // the optional [...] group it belongs to; -1: required
  bool rest = false;                 // WORD...: one or more words
};

using CommandFn = std::function<Status(Context&)>;

struct CommandInfo {
  std::string name;
  std::string usage;
  std::string help;
  CommandFn run;
  // Read from the usage; nothing when the command checks its own words.
  std::optional<std::vector<Param>> params;
};

void Register(CommandInfo info);
const CommandInfo* Find(std::string_view name);
std::vector<const CommandInfo*> All();  // sorted by name

// The words after a usage's command name as a signature; nothing when the
// usage does not follow the grammar above.
std::optional<std::vector<Param>> ParseUsage(std::string_view usage);
// What is wrong with a line's words (the command name first) for the command's
// signature; nothing when they fit, or when the command checks its own words.
std::optional<std::string> CheckWords(const CommandInfo& command, const std::vector<std::string>& words);

// Splits a line into words ("quoted text" is one word). Inside quotes \" is a
// quote and \\ a backslash; any other backslash is kept as it is (regular
// expressions). Nothing when the quotes do not close.
std::optional<std::vector<std::string>> SplitWords(std::string_view text);

#define SOLVANE_SCRIPT_COMMAND(id, usage, help)                                                 \
  static ::solvane::script::Status SolvaneScript_##id(::solvane::script::Context& ctx);         \
  [[maybe_unused]] static const bool solvane_script_registered_##id = [] {                      \
    ::solvane::script::Register(                                                                \
        {::solvane::script::SplitWords(usage)->front(), usage, help, &SolvaneScript_##id, {}}); \
    return true;                                                                                \
  }();                                                                                          \
  static ::solvane::script::Status SolvaneScript_##id([[maybe_unused]] ::solvane::script::Context& ctx)

}  // namespace solvane::script
