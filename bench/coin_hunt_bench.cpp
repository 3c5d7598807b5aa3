// A frame of the shipped coin hunt (scenes/CoinHunt.json loaded as the game
// loads it: its event system, player input, canvas raycaster, coin meshes and
// arrow, the level manager placing the coins) with its store in a file of a
// fresh data folder, committed at each frame's end as the game does, the
// player walking by auto-move through the coins and collecting what it meets.
// 10,000 coins against the scene's own 20, headless. Only one engine is
// current at a time, so the sizes alternate in rounds: a hunt is loaded, its
// coins placed, warmed, then measured for a batch of frames frame by frame.
//
// `ratio` is the 10,000-coin frame over the 20-coin one, `goal` what the
// frame may grow by when the coins are 500 times as many: a coin nobody is
// near must not cost the frame; `p99_*_us` are the 99th percentiles.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/game_services.h"
#include "bench/scene_check.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "scenes/coin_hunt/coin_hunt.h"

namespace solvane {
namespace coin_hunt_bench {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerBatch = 240;
constexpr int kRounds = 3;
constexpr int kShippedCoins = 20, kManyCoins = 10000;
constexpr int kCoinsPerFrame = 2000;  // within a frame's copy budget
constexpr double kGoal = 3;           // 500 times the coins, at most 3 times the frame

struct ShippedHunt {
  explicit ShippedHunt(int coins) {
    engine.SetPrefs(&prefs);
    prefs.SetInt("VRMode", 0);
    prefs.SetInt("Automove", 1);
    if (!scenes.LoadSceneNow("CoinHunt")) {
      problem = "CoinHunt could not be loaded from '" + AssetsRoot() + "'";
      return;
    }
    const auto levels = engine.FindObjectsOfType<LevelSceneManager>();
    if (levels.size() != 1) {
      problem = "the scene has no level manager";
      return;
    }
    level = levels.front();
    // The level places its coins in one frame after its wait; a frame copies at
    // most Engine::kMaxInstantiatedNodesPerFrame nodes (two a coin), so past
    // that the level's own placing goes on over the next frames.
    level->numberOfCoins = std::min(coins, kCoinsPerFrame);
    const int frames = int((level->initializationDelay + 1) / kFrame);
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    while (level->coinCounter < coins && level->coinCounter >= level->numberOfCoins) {
      const int placed = level->coinCounter;
      for (int i = 0; i < kCoinsPerFrame && level->coinCounter < coins; ++i) level->PlaceRandomCoin();
      engine.Step(kFrame);
      if (level->coinCounter == placed) break;
    }
    // A second to settle.
    for (int i = 0; i < int(1 / kFrame); ++i) engine.Step(kFrame);
    if (level->coinCounter < coins) problem = fmt::format("{} of {} coins placed", level->coinCounter, coins);
    problem = bench::JoinProblems(problem, errors.Problem());
  }
  ~ShippedHunt() { engine.Shutdown(); }

  // The frames of one batch, each on its own.
  void Batch(std::vector<double>& frameNs) {
    for (int i = 0; i < kFramesPerBatch; ++i) frameNs.push_back(bench::TimeNs([&] { engine.Step(kFrame); }));
    problem = errors.Problem();
  }

  bench::ErrorWatch errors;  // a store that cannot write, a scene that lost a file
  bench::DataFolder data{"solvane-coin-hunt-bench"};
  Prefs prefs{data.path / "prefs.json"};
  Engine engine;
  bench::GameServices services{engine};
  SceneManager scenes{engine, AssetsRoot()};
  LevelSceneManager* level = nullptr;
  std::string problem;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_CoinHuntShippedFrame10000Over20Coins(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  for (auto _ : state) {
    bench::Comparison cmp;
    std::vector<double> few, many;
    std::string problem;
    for (int round = 0; round < kRounds && problem.empty(); ++round) {
      for (const int coins : {kShippedCoins, kManyCoins}) {
        ShippedHunt hunt(coins);
        if (!hunt.problem.empty()) {
          problem = hunt.problem;
          break;
        }
        std::vector<double>& frames = coins == kManyCoins ? many : few;
        const size_t from = frames.size();
        hunt.Batch(frames);
        if (!hunt.problem.empty()) {
          problem = hunt.problem;
          break;
        }
        double ns = 0;
        for (size_t i = from; i < frames.size(); ++i) ns += frames[i];
        if (coins == kManyCoins)
          cmp.AddCost(ns, kFramesPerBatch);
        else
          cmp.AddBaseline(ns, kFramesPerBatch);
        benchmark::DoNotOptimize(hunt.prefs.GetInt("Coins", 0));
      }
    }
    if (!problem.empty()) {
      Log::SetStderrEnabled(true);
      state.SkipWithError(("coin hunt benchmark failed: " + problem).c_str());
      return;
    }
    state.SetIterationTime(cmp.costNsPerUnit() * 1e-9);
    cmp.Report(state, kGoal, "coins10000", "coins20");
    state.counters["p99_coins10000_us"] = Percentile(many, 0.99) / 1000;
    state.counters["p99_coins20_us"] = Percentile(few, 0.99) / 1000;
  }
  Log::SetStderrEnabled(true);
}

}  // namespace coin_hunt_bench

BENCHMARK(coin_hunt_bench::BM_CoinHuntShippedFrame10000Over20Coins)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace solvane
