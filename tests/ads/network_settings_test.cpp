// The ad network's settings as a run gets them: a settings file over the
// run's defaults, --seed over the file, and the errors of a bad file.

#include "platform/ads/network_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/ads/full_screen_ad.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/network.h"
#include "platform/scene/engine.h"

namespace solvane::test {
namespace {

using namespace solvane::ads;
namespace fs = std::filesystem;

// Writes small JSON files into a folder of the test's own and reads them back through
// NetworkSettings::ForRun, the way a run gets its settings. The values come in layers: built-in
// defaults, then the file, then the seed given to the run, with autoClose following the headless
// flag when the file is silent. A refused file gives no settings at all, only an error text. The
// last test goes one step further and hands the result to Fills, which starts a network with it
// and shows that the seed reaches the fill draws.
class AdSettingsFile : public ::testing::Test {
 protected:
  AdSettingsFile() {
    // The test's name is part of the folder's name, so two tests of this fixture do not share
    // files.
    dir = fs::path(::testing::TempDir()) /
          ("ads_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~AdSettingsFile() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& text) const {
    const fs::path p = dir / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before its path is returned.
    std::ofstream(p) << text;
    return p;
  }

  fs::path dir;
};

TEST_F(AdSettingsFile, AFileSetsWhatItNamesOverTheRunsDefaultsAndTheRunsSeedWins) {
  // A fragment without its outer braces, so that two files can share it: one that also sets
  // autoClose and seed, and one that does not.
  const std::string kinds = R"(
      "all": {"latency": 0.25},
      "interstitial": {"fillRate": 0.5, "showSeconds": 2.5},
      "rewarded": {"showFails": true, "rewardAmount": 3, "rewardType": "gems"})";
  const fs::path file =
      Write("ads.json", R"({"autoClose": true, "seed": 9, "initLatency": 0,)" + kinds + "}");
  const fs::path kindsOnly = Write("kinds.json", R"({"initLatency": 0,)" + kinds + "}");
  struct Case {
    const char* what;
    fs::path file;
    bool headless;
    std::optional<uint64_t> seed;
    bool autoClose;
    uint64_t seedUsed;
  };
  // Without a file or --seed the seed is 1 and autoClose equals headless. In the last row the file
  // says seed 9, but the run's 4 wins.
  const Case cases[] = {
      {"headless, no file", {}, true, std::nullopt, true, 1},
      {"window, no file", {}, false, std::nullopt, false, 1},
      {"window, --seed", {}, false, 5, false, 5},
      {"window, file", file, false, std::nullopt, true, 9},
      {"window, file without autoClose or seed", kindsOnly, false, std::nullopt, false, 1},
      {"headless, file and --seed", file, true, 4, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto s = NetworkSettings::ForRun(c.file, c.headless, c.seed, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->autoClose, c.autoClose);
    EXPECT_EQ(s->seed, c.seedUsed);
    const NetworkSettings defaults;
    // Rows without a file have no kinds to compare, so one default is checked and the rest is
    // skipped.
    if (c.file.empty()) {
      EXPECT_DOUBLE_EQ((*s)[AdKind::Interstitial].latency, defaults[AdKind::Interstitial].latency);
      continue;
    }
    EXPECT_DOUBLE_EQ(s->initLatency, 0);
    // The file has no entry for app-open ads; their 0.25 comes from "all".
    EXPECT_DOUBLE_EQ((*s)[AdKind::AppOpen].latency, 0.25);
    EXPECT_FLOAT_EQ((*s)[AdKind::Interstitial].fillRate, 0.5f);
    EXPECT_DOUBLE_EQ((*s)[AdKind::Interstitial].showSeconds, 2.5);
    EXPECT_TRUE((*s)[AdKind::Rewarded].showFails);
    EXPECT_DOUBLE_EQ((*s)[AdKind::Rewarded].rewardAmount, 3);
    EXPECT_EQ((*s)[AdKind::Rewarded].rewardType, "gems");
    // What the file does not name keeps its default.
    EXPECT_DOUBLE_EQ((*s)[AdKind::Rewarded].showSeconds, defaults[AdKind::Rewarded].showSeconds);
    EXPECT_FLOAT_EQ((*s)[AdKind::Rewarded].fillRate, 1);
  }
}

TEST_F(AdSettingsFile, ABadFileIsRefusedWithTheFileAndTheReason) {
  // A folder with a file's name: the path exists, but there is nothing in it to parse.
  fs::create_directories(dir / "folder.json");
  struct Case {
    const char* what;
    fs::path file;
    const char* reason;
  };
  // Several rows sit just past a limit: 600.5 against 600 seconds, and 9223372036854775808, which
  // is one more than a signed 64-bit integer holds. 1e999 does not fit a double and fails in the
  // parser, while 1e308 does fit and is turned down by the range check.
  const Case cases[] = {
      {"missing", dir / "none.json", "cannot be read"},
      {"a folder", dir / "folder.json", "is a folder"},
      {"not JSON", Write("broken.json", R"({"all": {"latency": )"), "is not valid JSON"},
      {"a number too large", Write("huge.json", R"({"all": {"latency": 1e999}})"), "is not valid JSON"},
      {"not an object", Write("list.json", "[1, 2]"), "expected an object"},
      {"unknown key", Write("key.json", R"({"interstitial": {"fill": 1}})"),
       "\"interstitial\".\"fill\": unknown setting"},
      {"unknown kind", Write("kind.json", R"({"popup": {}})"), "\"popup\": unknown setting"},
      {"wrong type", Write("type.json", R"({"autoClose": "yes"})"), "\"autoClose\": expected true or false"},
      {"negative duration", Write("duration.json", R"({"rewarded": {"showSeconds": -2}})"),
       "\"rewarded\".\"showSeconds\": expected seconds, 0 or more"},
      {"a latency no network takes", Write("slow.json", R"({"rewarded": {"latency": 1e308}})"),
       "\"rewarded\".\"latency\": expected seconds, at most 600"},
      {"a wait past ten minutes", Write("wait.json", R"({"inspectorSeconds": 600.5})"),
       "\"inspectorSeconds\": expected seconds, at most 600"},
      {"paid value past 64 bits", Write("paid.json", R"({"banner": {"paidValue": 9223372036854775808}})"),
       "\"banner\".\"paidValue\": expected a whole number of micros"},
      {"negative seed", Write("seed.json", R"({"seed": -1})"),
       "\"seed\": expected a whole number, 0 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(NetworkSettings::ForRun(c.file, true, 3, &error));
    // The text must hold both the reason and the path, so that a user can tell which file to mend.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
  }
}

// The fills of a half fill rate, one load after another, on a network started with `settings`.
std::string Fills(const NetworkSettings& settings) {
  Engine engine;
  Network network(engine, settings);
  // The callbacks share ownership of the string and its mutex, so both stay valid however late an
  // answer comes.
  auto results = std::make_shared<std::string>();
  auto mutex = std::make_shared<std::mutex>();
  for (int i = 0; i < 24; ++i)
    InterstitialAd::Load("unit", {}, [results, mutex](auto ad, auto) {
      std::lock_guard lock(*mutex);
      *results += ad ? 'F' : '-';
    });
  for (int i = 0; i < 3; ++i) engine.Step(0.1f);
  // Answers are written on the worker, so the main thread takes the lock before it reads them.
  std::lock_guard lock(*mutex);
  return *results;
}

TEST_F(AdSettingsFile, TheRunsSeedDecidesTheFillDraws) {
  MobileAdsEventExecutor::Update();
  // At a rate of one half the draws depend on the seed, and a latency of 0 brings the answers in
  // the first frames. The file names no seed, which leaves the choice to the run.
  const fs::path file = Write("half.json", R"({"interstitial": {"fillRate": 0.5, "latency": 0}})");
  std::string error;
  auto run = [&](std::optional<uint64_t> seed) {
    auto s = NetworkSettings::ForRun(file, true, seed, &error);
    EXPECT_TRUE(s) << error;
    return s ? Fills(*s) : std::string();
  };
  const std::string seven = run(7);
  // One character per load, so 24 means that every load was answered. Without this check two empty
  // results would pass as equal.
  ASSERT_EQ(seven.size(), 24u);
  EXPECT_EQ(run(7), seven) << "the same seed, the same fills";
  EXPECT_NE(run(8), seven) << "another seed, other fills";
  // With no seed in the file or the run, the default of 1 applies, and its fills differ from those
  // of 7.
  EXPECT_NE(run(std::nullopt), seven);
}

}  // namespace
}  // namespace solvane::test
