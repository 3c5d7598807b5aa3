// Preference commits: what the main thread pays for a frame's commit now that
// a writer thread puts it on the disk, a frame of 20 changed keys, and one
// changed key in a store of 10,000 keys against a store of 100 (the whole
// store is written at every commit, so its size is what grows). The benchmarks
// of the disk's work commit synchronously, so that they time the writer's steps.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_file.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// A fresh directory for the benchmark's files, removed when it ends.
struct TempDir {
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / ("solvane-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

constexpr int kFewKeysMain = 100;

// Half ints, half date-time texts, as the game's keys are.
void Fill(Prefs& prefs, int keys) {
  for (int i = 0; i < keys; ++i) {
    const std::string key = "Item" + std::to_string(i) + (i % 2 ? "LastTime" : "Unlocked");
    if (i % 2)
      prefs.SetString(key, "30.12.2026 01:45:" + std::to_string(i % 60));
    else
      prefs.SetInt(key, i);
  }
  prefs.Save();
}

// A frame that changes 20 of the keys Fill made (half ints, half date-time texts).
void ChangeTwentyKeys(Prefs& prefs, std::int32_t round) {
  for (int i = 0; i < 20; ++i) {
    const std::string key = "Item" + std::to_string(i) + (i % 2 ? "LastTime" : "Unlocked");
    if (i % 2)
      prefs.SetString(key, "31.12.2026 00:00:" + std::to_string(round % 60) + "." + std::to_string(round));
    else
      prefs.SetInt(key, round + i);
  }
}

// Whether `file` holds exactly what `prefs` holds in memory.
bool OnDiskAsInMemory(const Prefs& prefs, const fs::path& file) {
  Prefs disk(file, PrefsWrites::Synchronous);
  if (disk.Keys() != prefs.Keys()) return false;
  return std::all_of(prefs.Keys().begin(), prefs.Keys().end(), [&](const std::string& key) {
    return disk.GetInt(key, -7) == prefs.GetInt(key, -7) &&
           disk.GetString(key, "-") == prefs.GetString(key, "-");
  });
}

double PercentileMs(std::vector<double> ns, double p) {
  if (ns.empty()) return 0;
  std::sort(ns.begin(), ns.end());
  const auto at = std::size_t(std::ceil(p * double(ns.size()))) - 1;
  return ns[std::min(at, ns.size() - 1)] / 1e6;
}

constexpr double kMainThreadP99GoalMs = 0.3;

// What the frame pays for its commit at 100 keys with 20 of them changed: the
// store with the writer thread encodes its snapshot and hands it over (`p99_ms`;
// `ratio` is that over the 0.3 ms it may take, `goal` 1). Alternately, the same
// frame committed synchronously, as every commit was made on the frame before
// (`sync_p99_ms`: the encoding, the syncs, the backup and the renames). The disk
// keeps the writer busy, so snapshots also queue and coalesce as they would in
// a game. Both stores are read back at the end: a writer that left the disk
// behind its memory fails the run.
void BM_PrefsCommitOnTheMainThreadAt100Keys(benchmark::State& state) {
  TempDir dir("prefs-bench-main");
  const fs::path threadedFile = dir.path / "threaded.json", syncFile = dir.path / "sync.json";
  Prefs threaded(threadedFile, PrefsWrites::OnWriterThread), sync(syncFile, PrefsWrites::Synchronous);
  Fill(threaded, kFewKeysMain);
  Fill(sync, kFewKeysMain);
  std::vector<double> threadedNs, syncNs;
  threadedNs.reserve(state.max_iterations);
  syncNs.reserve(state.max_iterations);
  std::int32_t round = 0;
  for (auto _ : state) {
    ++round;
    ChangeTwentyKeys(threaded, round);
    ChangeTwentyKeys(sync, round);
    bool ok = true;
    threadedNs.push_back(bench::TimeNs([&] { ok &= threaded.CommitFrame(); }));
    syncNs.push_back(bench::TimeNs([&] { ok &= sync.CommitFrame(); }));
    if (!ok) state.SkipWithError("a commit failed");
  }
  if (!threaded.Flush() || !OnDiskAsInMemory(threaded, threadedFile))
    state.SkipWithError("the writer thread did not put the newest commit on the disk");
  if (!OnDiskAsInMemory(sync, syncFile)) state.SkipWithError("the synchronous commit is not on the disk");
  const double p99 = PercentileMs(threadedNs, 0.99);
  state.counters["ratio"] = p99 / kMainThreadP99GoalMs;
  state.counters["goal"] = 1;
  state.counters["goal_ms"] = kMainThreadP99GoalMs;
  state.counters["p99_ms"] = p99;
  state.counters["p50_ms"] = PercentileMs(threadedNs, 0.5);
  state.counters["sync_p99_ms"] = PercentileMs(syncNs, 0.99);
  state.counters["sync_p50_ms"] = PercentileMs(syncNs, 0.5);
}
// Enough frames that the 99th percentile is not the single worst one.
BENCHMARK(BM_PrefsCommitOnTheMainThreadAt100Keys)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(500);

// One end-of-frame commit of 20 changed keys (half ints, half date-time texts),
// including the file sync, the renames and the directory sync.
void BM_PrefsCommitFrameOf20Keys(benchmark::State& state) {
  TempDir dir("prefs-bench");
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back("Bench" + std::to_string(i) + (i % 2 ? "LastTime" : "enabled"));
  Prefs prefs(dir.path / "prefs.json", PrefsWrites::Synchronous);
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
BENCHMARK(BM_PrefsCommitFrameOf20Keys)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr int kFewKeys = 100, kManyKeys = 10000;
constexpr double kKeysGoal = 120;  // 100 times the keys: at most 120 times the cost
constexpr double kGoalMs = 20;     // and a 10,000-key commit under 20 ms

// A frame that changes one key of each store, committed as the engine does
// at the frame's end: encoding, the file write and sync, the renames. The
// syncs take most of a small commit and vary with the disk, so a ratio of the
// two sizes would mostly compare two syncs: `ratio` here is the 10,000-key
// commit's wall time over the 20 ms it may take (`goal` 1); the part that
// grows with the keys is BM_PrefsWriteAsTheStoreGrows.
void BM_PrefsCommitAsTheStoreGrows(benchmark::State& state) {
  TempDir dir("prefs-bench-grow");
  Prefs small(dir.path / "small.json", PrefsWrites::Synchronous),
      large(dir.path / "large.json", PrefsWrites::Synchronous);
  Fill(small, kFewKeys);
  Fill(large, kManyKeys);
  bench::Comparison cmp;
  std::int32_t round = 0;
  for (auto _ : state) {
    ++round;
    small.SetInt("Coins", round);
    large.SetInt("Coins", round);
    bool ok = true;
    cmp.Baseline([&] { ok &= small.CommitFrame(); });
    cmp.Cost([&] { ok &= large.CommitFrame(); });
    if (!ok) state.SkipWithError("commit failed");
  }
  cmp.Report(state, 1, "keys10000", "keys100");
  state.counters["ratio"] = cmp.costNsPerUnit() / 1e6 / kGoalMs;
  state.counters["ms_10k"] = cmp.costNsPerUnit() / 1e6;
  state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_PrefsCommitAsTheStoreGrows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same entries as Fill, as the store holds them.
PrefsEntries Entries(int keys) {
  PrefsEntries e;
  for (int i = 0; i < keys; ++i) {
    const std::string key = "Item" + std::to_string(i) + (i % 2 ? "LastTime" : "Unlocked");
    if (i % 2)
      e.emplace(key, "30.12.2026 01:45:" + std::to_string(i % 60));
    else
      e.emplace(key, std::int32_t(i));
  }
  return e;
}

// What a commit does that grows with the store, without the syncs and renames:
// the text encoded and written to the file. Opening and closing a file costs
// more than encoding 100 keys and does not grow, and a write of an empty store
// taken off both sides left the small side in the noise, so the growth is
// measured per key from the difference of two sizes, where the fixed cost
// drops out: (10,000 keys - 1,000) / 9,000 over (1,000 keys - 100) / 900. A
// store whose writes grow linearly keeps it near 1 (`fixed_us`: the 100-key
// write, what the file alone costs about).
void BM_PrefsWriteAsTheStoreGrows(benchmark::State& state) {
  TempDir dir("prefs-bench-write");
  PrefsEntries s100 = Entries(100), s1000 = Entries(1000), s10000 = Entries(10000);
  auto write = [](const PrefsEntries& entries, const fs::path& file) {
    const std::string text = EncodePrefsFile(entries);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return (f ? std::fclose(f) == 0 : false) && ok;
  };
  double ns100 = 0, ns1000 = 0, ns10000 = 0;
  std::int32_t round = 0;
  for (auto _ : state) {
    ++round;
    bool ok = true;
    for (PrefsEntries* e : {&s100, &s1000, &s10000}) (*e)["Coins"] = round;
    ns100 += bench::TimeNs([&] { ok &= write(s100, dir.path / "s100.json"); });
    ns1000 += bench::TimeNs([&] { ok &= write(s1000, dir.path / "s1000.json"); });
    ns10000 += bench::TimeNs([&] { ok &= write(s10000, dir.path / "s10000.json"); });
    if (!ok) state.SkipWithError("the file could not be written");
  }
  const double n = double(state.iterations());
  bench::Comparison cmp;
  cmp.AddCost(ns10000 - ns1000, 9000 * n);
  cmp.AddBaseline(ns1000 - ns100, 900 * n);
  cmp.Report(state, 1.5, "key_in_10000", "key_in_1000");
  state.counters["fixed_us"] = n > 0 ? ns100 / 1000 / n : 0;
  state.counters["write_10000_keys_us"] = n > 0 ? ns10000 / 1000 / n : 0;
}
BENCHMARK(BM_PrefsWriteAsTheStoreGrows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file's text alone, without the disk.
void BM_PrefsEncodeAsTheStoreGrows(benchmark::State& state) {
  const PrefsEntries small = Entries(kFewKeys), large = Entries(kManyKeys);
  bench::Comparison cmp;
  for (auto _ : state) {
    cmp.Baseline([&] { benchmark::DoNotOptimize(EncodePrefsFile(small).size()); });
    cmp.Cost([&] { benchmark::DoNotOptimize(EncodePrefsFile(large).size()); });
  }
  cmp.Report(state, kKeysGoal, "keys10000", "keys100");
}
BENCHMARK(BM_PrefsEncodeAsTheStoreGrows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace solvane
