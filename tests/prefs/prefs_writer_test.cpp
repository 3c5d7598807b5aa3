// The store's writer thread: the frame hands its snapshot over and goes on,
// only the newest waiting snapshot is written, and every way the game can stop
// (quit, shutdown, the background, an explicit flush, the store's end) waits
// until the writer is done.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/os/focus.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_file.h"
#include "platform/scene/engine.h"
#include "prefs/temp_dir.h"
#include "testing/file_faults.h"

namespace solvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
namespace fs = std::filesystem;

PrefsEntries OnDisk(const fs::path& file) {
  const PrefsDecoded decoded = DecodePrefsFile(ReadBytes(file));
  EXPECT_TRUE(decoded.entries) << file << ": " << decoded.problem;
  return decoded.entries.value_or(PrefsEntries{});
}

class PrefsWriterThread : public ::testing::Test {
 protected:
  PrefsWriterThread() { Log::SetStderrEnabled(false); }
  ~PrefsWriterThread() override { Log::SetStderrEnabled(true); }

  fs::path File() const { return dir / "prefs.json"; }

  TempDir dir;
  LogCapture log;
};

TEST_F(PrefsWriterThread, FramesGoOnWhileTheDiskIsBusyAndOnlyTheNewestWaitingSnapshotIsWritten) {
  Prefs prefs(File());
  ASSERT_EQ(prefs.writes(), PrefsWrites::OnWriterThread) << "the default where there are threads";
  prefs.SetInt("Coins", 1);
  ASSERT_TRUE(prefs.Save());

  ScopedFileStepHold slowDisk(FileStep::CreateTemp);
  prefs.SetInt("Coins", 2);
  prefs.SetInt("Diamonds", 2);
  ASSERT_TRUE(prefs.CommitFrame());
  slowDisk.WaitReached(1);  // the writer holds that snapshot
  for (int frame = 3; frame <= 40; ++frame) {
    // A purchase: both balances and the unlock go together.
    prefs.SetInt("Coins", frame);
    prefs.SetInt("Diamonds", frame);
    prefs.SetString("MinuteRewardLastTime", "31.12.2026 00:00:" + std::to_string(frame));
    EXPECT_TRUE(prefs.CommitFrame());
    EXPECT_EQ(prefs.GetInt("Coins"), frame) << "reads see memory, not the disk";
  }
  prefs.SetInt("MedievalEnv4enabled", 1);
  ASSERT_TRUE(prefs.CommitFrame());
  EXPECT_TRUE(prefs.HasUnsavedChanges());
  EXPECT_EQ(OnDisk(File()), (PrefsEntries{{"Coins", 1}})) << "the disk lags behind";

  slowDisk.Release();
  ASSERT_TRUE(prefs.Flush());
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  EXPECT_EQ(slowDisk.reached(), 2) << "the frames that queued behind the busy write are written once";
  EXPECT_EQ(OnDisk(File()), (PrefsEntries{{"Coins", 40},
                                          {"Diamonds", 40},
                                          {"MedievalEnv4enabled", 1},
                                          {"MinuteRewardLastTime", "31.12.2026 00:00:40"}}));
  EXPECT_EQ(OnDisk(dir / "prefs.json.bak"), (PrefsEntries{{"Coins", 2}, {"Diamonds", 2}}))
      << "the backup is the commit written before";
  EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Texts());
}

// Each way of stopping must leave the newest commit on the disk when it
// returns, even while the disk is slow: the writer is held before its rename
// and let go a little later from another thread.
TEST_F(PrefsWriterThread, QuitShutdownBackgroundFlushAndTheStoresEndWaitForTheWriter) {
  struct Case {
    const char* name;
    void (*stop)(std::optional<Prefs>& prefs, Engine& engine);
  };
  const Case cases[] = {
      {"the game quits",
       [](std::optional<Prefs>&, Engine& engine) {
         engine.Quit();
         engine.Step(0.02f);
       }},
      {"the engine shuts down", [](std::optional<Prefs>&, Engine& engine) { engine.Shutdown(); }},
      {"the app goes to the background",
       [](std::optional<Prefs>&, Engine&) {
         os::FeedFocus(false);
         os::FeedFocus(true);
       }},
      {"an explicit flush", [](std::optional<Prefs>& prefs, Engine&) { EXPECT_TRUE(prefs->Flush()); }},
      {"the store ends",
       [](std::optional<Prefs>& prefs, Engine& engine) {
         engine.SetPrefs(nullptr);
         prefs.reset();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File());
    std::optional<Prefs> prefs;
    prefs.emplace(File());
    Engine engine;
    engine.SetPrefs(&*prefs);
    engine.CreateScene("Main", 0);
    prefs->SetInt("Coins", 3);
    engine.Step(0.02f);
    ASSERT_TRUE(prefs->Flush());

    ScopedFileStepHold slowDisk(FileStep::Replace);
    prefs->SetInt("Coins", 1);
    prefs->SetInt("AutumnDemo2enabled", 1);
    engine.Step(0.02f);  // handed to the writer
    std::thread disk([&slowDisk] {
      slowDisk.WaitReached(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      slowDisk.Release();
    });
    c.stop(prefs, engine);
    EXPECT_EQ(OnDisk(File()), (PrefsEntries{{"AutumnDemo2enabled", 1}, {"Coins", 1}}));
    disk.join();
    engine.SetPrefs(nullptr);
  }
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts());
}

}  // namespace
}  // namespace solvane
