/*
 * Checks the rules of the key/value store that do not depend on its file: typed reads with
 * defaults, exact keys, deletion and refused text. Apart from one test that opens a path to show
 * that reads create no file, the stores are built without a path and live in memory only. The
 * fixture keeps stderr quiet and captures the log, so refusals can be counted as error lines.
 */
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/core/log.h"
#include "prefs/temp_dir.h"

namespace solvane {
namespace {

using testing::TempDir;

// gtest names a suite after the fixture as TEST_F spells it, so the alias below makes these tests
// appear as PrefsStore.
class QuietLog : public ::testing::Test {
 protected:
  QuietLog() { Log::SetStderrEnabled(false); }
  ~QuietLog() override { Log::SetStderrEnabled(true); }
  LogCapture log;
};

using PrefsStore = QuietLog;

TEST_F(PrefsStore, MissingKeysReadTheirDefaults) {
  Prefs prefs;
  EXPECT_EQ(prefs.GetInt("QualityLevel", -1), -1);
  EXPECT_EQ(prefs.GetInt("Coins"), 0);
  EXPECT_EQ(prefs.GetString("MinuteRewardLastTime", "01.01.0001 00:00:00"), "01.01.0001 00:00:00");
}

TEST_F(PrefsStore, AKeyHoldsOneTypeAndReadingTheOtherGivesTheDefault) {
  Prefs prefs;
  prefs.SetInt("Coins", 4);
  prefs.SetString("MinuteRewardLastTime", "30.12.2026 01:45:12");
  EXPECT_EQ(prefs.GetInt("Coins", 9), 4);
  // The stored 4 is not turned into "4": a key of the other type reads as if it were missing.
  EXPECT_EQ(prefs.GetString("Coins", "none"), "none");
  EXPECT_EQ(prefs.GetString("MinuteRewardLastTime", ""), "30.12.2026 01:45:12");
  EXPECT_EQ(prefs.GetInt("MinuteRewardLastTime", 7), 7);
  EXPECT_EQ(prefs.GetInt("MinuteRewardLastTime"), 0);

  // Writing the other type replaces the value and its type.
  prefs.SetString("Coins", "many");
  EXPECT_EQ(prefs.GetInt("Coins", -5), -5);
  EXPECT_EQ(prefs.GetString("Coins", ""), "many");
  prefs.SetInt("Coins", 2);
  EXPECT_EQ(prefs.GetInt("Coins"), 2);
  EXPECT_EQ(prefs.GetString("Coins", "none"), "none");
  // Changing the type twice leaves one entry for "Coins", not one for each type.
  EXPECT_EQ(prefs.Keys(), (std::vector<std::string>{"Coins", "MinuteRewardLastTime"}));
}

TEST_F(PrefsStore, KeysAreCaseSensitiveExactTexts) {
  Prefs prefs;
  prefs.SetInt("AutumnDemo1enabled", 1);
  prefs.SetInt("Nieprawidłowa", 2);
  EXPECT_TRUE(prefs.HasKey("AutumnDemo1enabled"));
  EXPECT_FALSE(prefs.HasKey("AutumnDemo1Enabled"));
  EXPECT_FALSE(prefs.HasKey("autumndemo1enabled"));
  EXPECT_FALSE(prefs.HasKey("AutumnDemo1AppEnabled"));
  EXPECT_EQ(prefs.GetInt("Nieprawidłowa"), 2);
  // Letters outside ASCII are not folded either.
  EXPECT_FALSE(prefs.HasKey("NIEPRAWIDŁOWA"));
}

TEST_F(PrefsStore, ReadsNeverCreateKeys) {
  Prefs prefs;
  prefs.GetInt("Coins", 4);
  prefs.GetInt("Diamonds");
  prefs.GetString("MinuteRewardLastTime", "x");
  EXPECT_FALSE(prefs.HasKey("Coins"));
  EXPECT_FALSE(prefs.HasKey("Diamonds"));
  EXPECT_FALSE(prefs.HasKey("MinuteRewardLastTime"));
  EXPECT_TRUE(prefs.Keys().empty());
  EXPECT_FALSE(prefs.HasUnsavedChanges());
}

TEST_F(PrefsStore, ReadsOfAFileBackedStoreWriteNothingToDisk) {
  TempDir dir;
  {
    Prefs prefs(dir / "prefs.json");
    prefs.GetInt("Coins", 4);
    prefs.GetString("FiveMinutesRewardLastTime", "x");
    EXPECT_FALSE(prefs.HasKey("Coins"));
    // With nothing to write, both calls succeed without creating a file.
    EXPECT_TRUE(prefs.CommitFrame());
    EXPECT_TRUE(prefs.Save());
  }
  // Looked at after the store is closed, so the destructor is shown to write nothing as well.
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PrefsStore, DeleteKeyAndDeleteAll) {
  Prefs prefs;
  prefs.SetInt("a", 1);
  prefs.SetString("b", "x");
  prefs.SetInt("c", 3);
  prefs.DeleteKey("b");
  // Deleting a key that is not there does nothing and leaves the others alone.
  prefs.DeleteKey("missing");
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_EQ(prefs.Keys(), (std::vector<std::string>{"a", "c"}));
  prefs.DeleteAll();
  EXPECT_TRUE(prefs.Keys().empty());
  EXPECT_EQ(prefs.GetInt("a", -1), -1);
}

TEST_F(PrefsStore, TextThatIsNotUtf8IsRefusedWithAnErrorLine) {
  Prefs prefs;
  // The first bad text is a key, the other three are values. 0xFF occurs in no UTF-8 text, C0 AF
  // spells 0x2F in two bytes where one is required, ED A0 80 encodes the surrogate U+D800, and C5
  // announces a second byte that is missing.
  prefs.SetInt("bad\xff", 1);
  prefs.SetString("overlong", "\xc0\xaf");
  prefs.SetString("surrogate", "\xed\xa0\x80");
  prefs.SetString("cut", "\xc5");
  // A refused value does not leave its key behind with an empty text.
  EXPECT_TRUE(prefs.Keys().empty());
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 4u);
  prefs.SetString("ok", "zażółć gęślą jaźń 🙂");
  EXPECT_EQ(prefs.GetString("ok", ""), "zażółć gęślą jaźń 🙂");
}

TEST_F(PrefsStore, AnInMemoryStoreSavesWithoutFiles) {
  Prefs prefs;
  prefs.SetInt("Coins", 1);
  EXPECT_FALSE(prefs.Persistent());
  // Without a path there is nothing to write, yet Save succeeds and clears the unsaved mark, so
  // callers need not tell the two kinds of store apart.
  EXPECT_TRUE(prefs.Save());
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  EXPECT_EQ(prefs.GetInt("Coins"), 1);
}

}  // namespace
}  // namespace solvane
