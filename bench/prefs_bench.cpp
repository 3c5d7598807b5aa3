#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// One end-of-frame commit of 20 changed keys (half ints, half date-time texts),
// including the file sync, the renames and the directory sync.
void BM_PrefsCommitFrameOf20Keys(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("solvane-prefs-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back("Bench" + std::to_string(i) + (i % 2 ? "LastTime" : "enabled"));
  {
    Prefs prefs(dir / "prefs.json");
    std::int32_t round = 0;
    for (auto _ : state) {
      ++round;
      for (int i = 0; i < 20; ++i) {
        if (i % 2)
          prefs.SetString(keys[i],
                          "30.12.2026 01:45:" + std::to_string(round % 60) + "." + std::to_string(round));
        else
          prefs.SetInt(keys[i], round + i);
      }
      if (!prefs.CommitFrame()) state.SkipWithError("commit failed");
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PrefsCommitFrameOf20Keys)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace solvane
