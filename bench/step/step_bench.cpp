// The engine's step with nothing drawn, one program for both builds: native,
// and WebAssembly under Node (web/CMakeLists.txt), so bench/web_bench.py can
// set one against the other. AutumnDemo1 (the player standing, the place's
// behaviours and physics going on) and the shipped coin hunt (its 20 coins,
// the player walking by auto-move), each loaded from the shipped assets as the
// game loads them, warmed for a second, then stepped at 60 Hz frame by frame.
//   solvane_step_bench [FRAMES [ASSETS]]   (ASSETS: else the game's own lookup)
// Prints one line a scene: {"scene": NAME, "step_us": MEAN, "median_us": ...}.
// A scene that does not load, or an error line while it runs, exits with 1.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game_services.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"
#include "scenes/coin_hunt/coin_hunt.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

class FirstError : public LogSink {
 public:
  void Write(const LogLine& line) override {
    if (line.level == LogLevel::Error && text.empty()) text = line.text;
  }
  std::string text;
};

struct Result {
  double meanUs = 0, medianUs = 0;
  std::string problem;
};

Result StepScene(const std::string& name, const fs::path& data, int frames) {
  Result result;
  fs::remove_all(data);
  fs::create_directories(data);
  SetDataDirectory(data);
  Prefs prefs{data / "prefs.json"};
  prefs.SetInt("VRMode", 0);
  prefs.SetInt("Automove", 1);
  Engine engine;
  engine.SetPrefs(&prefs);
  bench::GameServices services{engine};
  SceneManager scenes{engine, AssetsRoot()};
  if (!scenes.LoadSceneNow(name)) {
    result.problem = name + " could not be loaded from '" + AssetsRoot() + "'";
    engine.Shutdown();
    return result;
  }
  int warm = int(1.0f / kFrame);
  for (auto* level : engine.FindObjectsOfType<LevelSceneManager>()) {
    warm += int(level->initializationDelay / kFrame);  // the coins come after the level's wait
  }
  for (int i = 0; i < warm; ++i) engine.Step(kFrame);
  std::vector<double> us;
  us.reserve(std::size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    engine.Step(kFrame);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  engine.Shutdown();
  double total = 0;
  for (double v : us) total += v;
  result.meanUs = total / double(us.size());
  std::sort(us.begin(), us.end());
  result.medianUs = us[us.size() / 2];
  return result;
}

}  // namespace
}  // namespace solvane

int main(int argc, char** argv) {
  using namespace solvane;
  int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  if (frames < 1) frames = 600;
  // Under Node the program has no folder of its own to find the assets beside.
  if (argc > 2) SetAssetsRoot(argv[2]);
  auto errors = std::make_shared<FirstError>();
  Log::AddSink(errors);
  Log::SetStderrEnabled(false);
  const fs::path data = fs::temp_directory_path() / "solvane-step-bench";
  int code = 0;
  for (const char* name : {"AutumnDemo1", "CoinHunt"}) {
    const Result r = StepScene(name, data, frames);
    const std::string problem = !r.problem.empty() ? r.problem : errors->text;
    if (!problem.empty()) {
      std::printf("{\"scene\": \"%s\", \"problem\": \"%s\"}\n", name, problem.c_str());
      code = 1;
      continue;
    }
    std::printf("{\"scene\": \"%s\", \"step_us\": %.3f, \"median_us\": %.3f, \"frames\": %d}\n", name, r.meanUs,
                r.medianUs, frames);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return code;
}
