// Feeds arbitrary bytes to the play-script reader, which checks every line
// against the commands of the build before anything runs: it must never
// throw, and it must either accept the script or say what it refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/play_script.h"
#include "platform/core/log.h"

using namespace solvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<PlayScript> script =
      PlayScript::Parse("fuzz.play", text, error);  // an escaping exception is a crash
  if (!script) {
    if (error.empty()) __builtin_trap();  // a refusal must say why
    return 0;
  }
  if (!error.empty()) __builtin_trap();  // accepted, yet an error was reported
  // One command at most per line of text.
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (size_t(script->commandCount()) > lines) __builtin_trap();
  return 0;
}
