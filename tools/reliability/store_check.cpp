// Opens a preference store as the game does when it starts (finishing a save
// that a crash left in "<file>.tmp", falling back to "<file>.bak", setting a
// damaged file aside) and prints what it found as one JSON line:
//
//   {"ok": true, "left": ["prefs.json", "prefs.json.tmp"], "errors": [],
//    "backup": "sound", "entries": {"Coins": 12, ...}}
//
// "ok" is false when opening the store wrote an error line: after a crash
// (SIGKILL at any moment) the store must open cleanly. The crash harness
// (tools/reliability/crash_harness.py) runs it after every kill.
//   solvane_store_check DATA_DIR

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/log.h"
#include "platform/core/stored_file.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_file.h"

using namespace solvane;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// "missing", "sound" or the decoder's reason.
std::string FileState(const fs::path& file, PrefsEntries* entries = nullptr) {
  const StoredFileRead read = ReadStoredFile(file);
  if (read.state == StoredFileRead::State::Missing) return "missing";
  if (read.state == StoredFileRead::State::Unreadable) return "unreadable: " + read.error;
  PrefsDecoded decoded = DecodePrefsFile(read.bytes);
  if (!decoded.entries) return decoded.problem;
  if (entries) *entries = std::move(*decoded.entries);
  return "sound";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: solvane_store_check DATA_DIR\n");
    return 2;
  }
  Log::SetStderrEnabled(false);
  const fs::path dir = argv[1];
  const fs::path file = dir / "prefs.json";
  json out;
  out["left"] = json::array();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().filename().string().rfind("prefs.json", 0) == 0)
      out["left"].push_back(entry.path().filename().string());
  std::sort(out["left"].begin(), out["left"].end());

  json errors = json::array();
  {
    LogCapture log;
    Prefs prefs(file);
    for (const std::string& line : log.Texts(LogLevel::Error)) errors.push_back(line);
  }
  PrefsEntries entries;
  const std::string main = FileState(file, &entries);
  if (main != "sound" && main != "missing") errors.push_back("prefs.json after opening: " + main);
  out["backup"] = FileState(fs::path(file.string() + ".bak"));
  json values = json::object();
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<std::int32_t>(&value))
      values[key] = *i;
    else
      values[key] = std::get<std::string>(value);
  }
  out["entries"] = values;
  out["errors"] = errors;
  out["ok"] = errors.empty();
  std::puts(out.dump().c_str());
  return errors.empty() ? 0 : 1;
}
