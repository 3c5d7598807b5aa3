#pragma once
// Runs one play-script line once against an engine, as the runner would on
// its first frame, for unit tests of script commands.

#include <string>

#include "platform/script/commands.h"

namespace solvane::test {

// "" when the command is done, "pending" when it waits, otherwise its failure.
inline std::string RunScriptLine(Engine& engine, const std::string& text) {
  script::Line line{1, text, *script::SplitWords(text)};
  const script::CommandInfo* command = script::Find(line.words.front());
  if (!command) return "no command " + line.words.front();
  script::Context ctx(engine, line);
  ctx.calls = 1;
  const script::Status status = command->run(ctx);
  return status == script::Status::Done ? "" : ctx.failure.empty() ? "pending" : ctx.failure;
}

}  // namespace solvane::test
