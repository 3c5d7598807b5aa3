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

#include <functional>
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
  std::optional<int> IntArg(size_t i) const;
  std::optional<float> FloatArg(size_t i) const;
  // Words i.. joined by single spaces.
  std::string Rest(size_t i) const;
  Status Fail(std::string message) {
    failure = std::move(message);
    return Status::Failed;
  }
};

using CommandFn = std::function<Status(Context&)>;

struct CommandInfo {
  std::string name;
  std::string usage;
  std::string help;
  CommandFn run;
};

void Register(CommandInfo info);
const CommandInfo* Find(std::string_view name);
std::vector<const CommandInfo*> All();  // sorted by name

// Splits a line into words ("quoted text" with \" and \\ escapes is one word).
// Nothing when the quotes do not close.
std::optional<std::vector<std::string>> SplitWords(std::string_view text);

#define SOLVANE_SCRIPT_COMMAND(id, usage, help)                                                   \
  static ::solvane::script::Status SolvaneScript_##id(::solvane::script::Context& ctx);           \
  [[maybe_unused]] static const bool solvane_script_registered_##id = [] {                         \
    ::solvane::script::Register({::solvane::script::SplitWords(usage)->front(), usage, help,       \
                                 &SolvaneScript_##id});                                           \
    return true;                                                                                  \
  }();                                                                                            \
  static ::solvane::script::Status SolvaneScript_##id([[maybe_unused]] ::solvane::script::Context& ctx)

}  // namespace solvane::script
