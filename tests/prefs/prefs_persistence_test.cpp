/*
 * Runs a file-backed key/value store against real directories and checks what a later start reads
 * back. A test sets values on a Prefs, brings them to disk through CommitFrame, Save, Flush or the
 * destructor, then opens a second Prefs on the same path or reads the raw bytes. Crashes are shown
 * in two ways: by planting the files a dead process would leave, and by forking a child that is
 * killed at a chosen step. Damaged files and failing steps are handled likewise, with the captured
 * log showing that each problem is reported once. The PrefsFiles fixture supplies the directory
 * and log, and turns off the shared stderr output while a test runs.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/stored_file.h"
#include "platform/prefs/prefs.h"
#include "prefs/temp_dir.h"
#include "testing/file_faults.h"

namespace solvane {

// Readable test parameters (found by argument lookup, so beside the enum's namespace).
void PrintTo(PrefsWrites writes, std::ostream* os) {
  *os << (writes == PrefsWrites::OnWriterThread ? "OnTheWriterThread" : "Synchronous");
}

namespace {

using testing::Inode;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// A store directory with the log captured and quiet on stderr.
class PrefsFiles : public ::testing::Test {
 protected:
  PrefsFiles() { Log::SetStderrEnabled(false); }
  // Turns stderr output on again for whatever test runs next, since the switch outlives the
  // fixture.
  ~PrefsFiles() override { Log::SetStderrEnabled(true); }

  // These three names are spelled out by hand and must match what the store puts beside its file:
  // the planted crash states and the directory listings depend on them.
  fs::path File() const { return dir / "prefs.json"; }
  fs::path Backup() const { return dir / "prefs.json.bak"; }
  fs::path Temp() const { return dir / "prefs.json.tmp"; }

  // "<of>.damaged-YYYYMMDD-HHMMSS", optionally followed by "-<n>".
  static bool IsDamagedName(std::string_view name, std::string_view of) {
    const std::string_view prefix = ".damaged-";
    // starts_with comes first, so substr starts within the name and cannot throw. For
    // "prefs.json", a set-aside backup "prefs.json.bak.damaged-..." fails here, because
    // ".bak.dama" is not ".damaged-"; the two kinds are therefore counted apart.
    if (!name.starts_with(of) || name.substr(of.size(), prefix.size()) != prefix) return false;
    name.remove_prefix(of.size() + prefix.size());
    // Empty text is not a number, which refuses a name ending in a bare "-".
    const auto digits = [](std::string_view text) {
      return !text.empty() &&
             std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The stamp takes 8 + 1 + 6 = 15 characters, and the length is tested first so that name[8]
    // and substr(9, 6) stay in range. "20261230-014512" passes; only digits are checked, not
    // whether they form a real date.
    if (name.size() < 15 || !digits(name.substr(0, 8)) || name[8] != '-' || !digits(name.substr(9, 6)))
      return false;
    name.remove_prefix(15);
    // What is left after the stamp may be nothing or a number such as "-2"; "-" or ".txt" is
    // refused.
    return name.empty() || (name[0] == '-' && digits(name.substr(1)));
  }

  // The names in the directory that hold set-aside files.
  std::vector<std::string> DamagedNames(const std::string& of = "prefs.json") const {
    std::vector<std::string> out;
    for (const auto& name : dir.Names())
      if (IsDamagedName(name, of)) out.push_back(name);
    return out;
  }

  // Rebuilds the store's contents through its public reads. The type of a key is found by asking
  // for a string with an unlikely default: a key holding an int gives that default back, so
  // "Coins" is then read with GetInt, while an empty string differs from the default and stays a
  // string. Test values must not be the marker text itself, or they would be taken for ints.
  static PrefsEntries Snapshot(const Prefs& prefs) {
    PrefsEntries out;
    for (const auto& key : prefs.Keys()) {
      if (prefs.GetString(key, "\x01int") == "\x01int")
        out.emplace(key, prefs.GetInt(key));
      else
        out.emplace(key, prefs.GetString(key, ""));
    }
    return out;
  }

  // Fixture members outlive the locals of a test body, so a Prefs declared there can still commit
  // from its destructor while the directory and the log exist.
  TempDir dir;
  LogCapture log;
};

// The two sets differ in each shared value, and each has a key the other lacks, so a mixture of
// both commits equals neither. Both hold "Diamonds" as an int, and the edits in Damages() look for
// the 10 of "Coins".
const PrefsEntries kEarlier = {
    {"Coins", 10}, {"Diamonds", 2}, {"MinuteRewardLastTime", "30.12.2026 01:45:12"}};
const PrefsEntries kLater = {{"Coins", 3}, {"Diamonds", 5}, {"AutumnDemo1enabled", 1}};

TEST_F(PrefsFiles, ValuesSurviveReopenExactly) {
  // Covers both ends of the int range, text that JSON has to escape, non-ASCII text and the empty
  // key. The "nul" value is built with its length, since a plain literal would end at the zero
  // byte.
  const PrefsEntries values = {
      {"Min", INT_MIN},
      {"Max", INT_MAX},
      {"Zero", 0},
      {"QualityLevel", -1},
      {"AutumnDemo1enabled", 1},
      {"Nieprawidłowa wartość VRMode", 7},
      {"quotes", "she said \"hi\" and left \\ back"},
      {"lines", "one\ntwo\r\nthree\tend"},
      {"polish", "Zażółć gęślą jaźń, ŻÓŁW"},
      {"empty", ""},
      {"nul", std::string("a\0b", 3)},
      {"", "empty key"},
      {"key with \"quotes\"\n", 5},
  };
  {
    Prefs prefs(File());
    for (const auto& [key, value] : values) {
      // An entry is either an int32 or a string, so the std::get in the other branch cannot throw;
      // a third type would need its own branch.
      if (const auto* i = std::get_if<std::int32_t>(&value))
        prefs.SetInt(key, *i);
      else
        prefs.SetString(key, std::get<std::string>(value));
    }
    ASSERT_TRUE(prefs.Save());
  }
  Prefs reopened(File());
  EXPECT_EQ(Snapshot(reopened), values);
  // A clean save and load is expected to log nothing.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PrefsFiles, NormalExitCommitsWhatIsLeft) {
  {
    // No commit is called here: the closing brace destroys the store, and its destructor alone has
    // to bring both values to disk.
    Prefs prefs(File());
    prefs.SetInt("Coins", 12);
    prefs.SetString("FiveMinutesRewardLastTime", "1.1.2027 10:00:00");
  }
  Prefs reopened(File());
  EXPECT_EQ(reopened.GetInt("Coins"), 12);
  EXPECT_EQ(reopened.GetString("FiveMinutesRewardLastTime", ""), "1.1.2027 10:00:00");
}

TEST_F(PrefsFiles, FrameWritesReachDiskTogetherAtCommitFrame) {
  // Synchronous writes let the test look at the disk as soon as CommitFrame returns.
  Prefs prefs(File(), PrefsWrites::Synchronous);
  prefs.SetInt("Coins", 6);
  prefs.SetInt("Diamonds", 1);
  EXPECT_FALSE(fs::exists(File()));
  ASSERT_TRUE(prefs.CommitFrame());
  {
    // A second store reads the path as a new start would. It changes nothing, so closing it writes
    // nothing under the first store.
    Prefs disk(File());
    EXPECT_EQ(disk.GetInt("Coins"), 6);
    EXPECT_EQ(disk.GetInt("Diamonds"), 1);
  }

  // A purchase: both balances and the unlock in one frame.
  prefs.SetInt("Coins", 2);
  prefs.SetInt("Diamonds", 0);
  prefs.SetInt("MedievalEnv4enabled", 1);
  {
    Prefs disk(File());
    // The three changes are still only in memory, so the disk shows the whole earlier frame and
    // not a part of the purchase.
    EXPECT_EQ(disk.GetInt("Coins"), 6);
    EXPECT_EQ(disk.GetInt("Diamonds"), 1);
    EXPECT_FALSE(disk.HasKey("MedievalEnv4enabled"));
  }
  ASSERT_TRUE(prefs.CommitFrame());
  {
    Prefs disk(File());
    EXPECT_EQ(disk.GetInt("Coins"), 2);
    EXPECT_EQ(disk.GetInt("Diamonds"), 0);
    EXPECT_EQ(disk.GetInt("MedievalEnv4enabled"), 1);
  }

  // Frames without writes, or that write what is already stored, commit nothing.
  const ino_t committed = Inode(File());
  EXPECT_TRUE(prefs.CommitFrame());
  prefs.SetInt("Coins", 2);
  EXPECT_TRUE(prefs.CommitFrame());
  // A commit renames a new file over the old one, which would give the name another inode. The
  // unchanged number shows that neither call replaced the file.
  EXPECT_EQ(Inode(File()), committed);
}

TEST_F(PrefsFiles, AKilledProcessLeavesTheLastCommitWhole) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Synchronous again, so that a true result means the first frame is on disk before the kill.
    Prefs prefs(File(), PrefsWrites::Synchronous);
    prefs.SetInt("Coins", 10);
    prefs.SetString("MinuteRewardLastTime", "30.12.2026 01:45:12");
    if (!prefs.CommitFrame()) ::_exit(2);
    // These three are never committed. SIGKILL runs no destructors, so the exit commit does not
    // save them either, and "Diamonds" must be missing after reopening.
    prefs.SetInt("Coins", 7);
    prefs.SetInt("Diamonds", 3);
    prefs.SetString("MinuteRewardLastTime", "31.12.2026 00:00:00");
    ::kill(::getpid(), SIGKILL);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Only death by SIGKILL counts. An exit code of 2 means the first commit failed and 3 that the
  // kill did not end the child; on Linux the raw status printed here is then 512 or 768.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  Prefs reopened(File());
  EXPECT_EQ(Snapshot(reopened),
            (PrefsEntries{{"Coins", 10}, {"MinuteRewardLastTime", "30.12.2026 01:45:12"}}));
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

// The files a commit of kLater over kEarlier leaves when the process dies at each step.
struct CrashPoint {
  const char* name;
  bool file;         // "prefs.json" still holds kEarlier
  bool backup;       // "prefs.json.bak" holds kEarlier
  size_t tempBytes;  // bytes of kLater's file written to the temp file; npos for all
  bool later;        // the complete temp file is the newest commit, and reopening finishes it
  friend void PrintTo(const CrashPoint& p, std::ostream* os) { *os << p.name; }
};

// PrefsFiles already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CrashDuringCommit : public PrefsFiles, public ::testing::WithParamInterface<CrashPoint> {};

TEST_P(CrashDuringCommit, ReopeningShowsOneCommitWhole) {
  const CrashPoint& point = GetParam();
  const PrefsEntries& expected = point.later ? kLater : kEarlier;
  const std::string earlier = EncodePrefsFile(kEarlier);
  const std::string later = EncodePrefsFile(kLater);
  if (point.file) WriteBytes(File(), earlier);
  if (point.backup) WriteBytes(Backup(), earlier);
  // substr clips to the text: 40 plants the first 40 bytes, 0 an empty file, and npos the complete
  // one.
  WriteBytes(Temp(), later.substr(0, point.tempBytes));

  {
    Prefs reopened(File());
    EXPECT_EQ(Snapshot(reopened), expected);
    EXPECT_FALSE(fs::exists(Temp()));
    // An interrupted commit is an expected state and not damage: an incomplete temp file goes away
    // without an error line and without being set aside.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(DamagedNames().empty());
    if (point.later) {
      // Finished on disk, with the commit before it as the last good copy.
      EXPECT_EQ(ReadBytes(File()), later);
      // With "prefs.json" missing at the start there is no current file to keep as the backup, so
      // nothing is asked of the backup then.
      if (point.file) {
        EXPECT_EQ(ReadBytes(Backup()), earlier);
      }
    }
    // The recovered store has to accept and commit further writes.
    reopened.SetInt("Coins", 11);
    ASSERT_TRUE(reopened.CommitFrame());
  }
  Prefs after(File());
  EXPECT_EQ(after.GetInt("Coins"), 11);
  // "Diamonds" was not touched after recovery, so it is 5 if the temp file was finished and 2
  // otherwise. This shows that the new commit was built on the recovered values.
  EXPECT_EQ(after.GetInt("Diamonds"), std::get<std::int32_t>(expected.at("Diamonds")));
}

// The names end up in the gtest test names, so they must be unique and made of letters, digits or
// underscores. The case without the closing brace drops the last two bytes of the encoded file.
INSTANTIATE_TEST_SUITE_P(
    Prefs, CrashDuringCommit,
    ::testing::Values(
        CrashPoint{"TempHalfWritten", true, false, 40, false}, CrashPoint{"TempEmpty", true, true, 0, false},
        CrashPoint{"TempWithoutItsClosingBrace", true, true, EncodePrefsFile(kLater).size() - 2, false},
        CrashPoint{"TempWrittenNotRenamed", true, true, std::string::npos, true},
        CrashPoint{"TempWrittenNoBackupYet", true, false, std::string::npos, true},
        // What the two renames of earlier versions could leave.
        CrashPoint{"PreviousMovedToBackupTempNotRenamed", false, true, std::string::npos, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A commit of kLater over kEarlier killed at each step of the atomic write.
struct KillPoint {
  const char* name;
  // The step of the atomic write at which the fault ends the process.
  FileStep step;
  bool later;  // the new commit was complete when the process died
  friend void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.name; }
};

class KilledDuringCommit : public PrefsFiles,
                           public ::testing::WithParamInterface<std::tuple<KillPoint, PrefsWrites>> {
 protected:
  // Deleting everything first makes the store hold exactly these entries; otherwise
  // "MinuteRewardLastTime" from kEarlier would stay beside kLater and the snapshot would match
  // neither set. The deletes and sets wait in memory for the next CommitFrame, so they reach disk
  // as one commit.
  static void Set(Prefs& prefs, const PrefsEntries& entries) {
    prefs.DeleteAll();
    for (const auto& [key, value] : entries) {
      if (const auto* i = std::get_if<std::int32_t>(&value))
        prefs.SetInt(key, *i);
      else
        prefs.SetString(key, std::get<std::string>(value));
    }
  }
};

TEST_P(KilledDuringCommit, TheStoreIsThereAtEveryMomentAndReopensWhole) {
  const auto& [point, writes] = GetParam();
#if defined(__SANITIZE_THREAD__)
  if (writes == PrefsWrites::OnWriterThread)
    GTEST_SKIP() << "ThreadSanitizer cannot start a thread in a child forked from a process with threads; "
                    "the crash harness kills the game's writer thread instead";
#endif
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Prefs prefs(File(), writes);
    Set(prefs, kEarlier);
    // On the writer thread CommitFrame may return before the file is written. Flush waits for it,
    // so kEarlier is on disk before the kill is armed and the kill can only hit the second commit.
    if (!prefs.CommitFrame() || !prefs.Flush()) ::_exit(2);
    Set(prefs, kLater);
    // Armed after the first commit and alive to the end of the child, so it is still in force
    // while the writer thread works.
    ScopedFileFault kill(point.step, ScopedFileFault::Kill{});
    prefs.CommitFrame();
    // On the writer thread the kill comes while the flush waits; a flush that
    // does not wait ends the child with 3 instead.
    prefs.Flush();
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  // Checked before anything reopens the store, because opening may finish a commit and put the
  // file there itself. It holds for each kill step, including the moment between keeping the
  // backup and the rename.
  ASSERT_TRUE(fs::exists(File())) << "no store on disk: " << ::testing::PrintToString(dir.Names());
  {
    Prefs reopened(File());
    EXPECT_EQ(Snapshot(reopened), point.later ? kLater : kEarlier);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts());
    // A commit finished while opening counts as saved, so closing this store has nothing left to
    // write.
    EXPECT_FALSE(reopened.HasUnsavedChanges());
  }
  // The temp file must be gone in both cases. Killed early, kEarlier was the first commit in the
  // directory and has no backup. Killed at SyncTemp or KeepPrevious, the backup was not made yet,
  // so reopening has to make it.
  EXPECT_EQ(dir.Names(), point.later ? (std::vector<std::string>{"prefs.json", "prefs.json.bak"})
                                     : (std::vector<std::string>{"prefs.json"}));
  if (point.later) {
    // The backup has the same format as the store file, so it can be opened as a store of its own.
    Prefs backup(Backup());
    EXPECT_EQ(Snapshot(backup), kEarlier);
  }
}

// Six steps times two write modes give 12 tests. `later` is true once all bytes are in the temp
// file, even before the sync: killing a process does not take back data already handed to the
// kernel, so reopening finds the file complete.
INSTANTIATE_TEST_SUITE_P(
    Prefs, KilledDuringCommit,
    ::testing::Combine(::testing::Values(KillPoint{"BeforeTheTempFile", FileStep::CreateTemp, false},
                                         KillPoint{"HalfWayThroughTheTempFile", FileStep::WriteTemp, false},
                                         KillPoint{"BeforeTheTempFileIsSynced", FileStep::SyncTemp, true},
                                         KillPoint{"BeforeTheBackup", FileStep::KeepPrevious, true},
                                         KillPoint{"BeforeTheRename", FileStep::Replace, true},
                                         KillPoint{"BeforeTheFolderIsSynced", FileStep::SyncFolder, true}),
                       ::testing::Values(PrefsWrites::Synchronous, PrefsWrites::OnWriterThread)),
    [](const auto& info) {
      // PrintToString uses the PrintTo at the top, giving names such as
      // "BeforeTheRenameOnTheWriterThread". Its texts must stay plain letters for gtest to accept
      // them.
      return std::string(std::get<0>(info.param).name) + ::testing::PrintToString(std::get<1>(info.param));
    });

TEST_F(PrefsFiles, TheBackupIsThePreviousCommit) {
  {
    Prefs prefs(File(), PrefsWrites::Synchronous);
    // The first commit holds only "Coins"; "Diamonds" arrives with the second. Its absence after
    // recovery shows that the values came from the backup.
    prefs.SetInt("Coins", 1);
    ASSERT_TRUE(prefs.CommitFrame());
    prefs.SetInt("Coins", 2);
    prefs.SetInt("Diamonds", 9);
    ASSERT_TRUE(prefs.CommitFrame());
  }
  // Cut the newest file short, as a failing card might.
  const std::string newest = ReadBytes(File());
  WriteBytes(File(), newest.substr(0, newest.size() / 2));

  Prefs reopened(File());
  // Closing the first store had nothing to commit, so the backup is still the commit with "Coins"
  // at 1. The cut file costs one error line.
  EXPECT_EQ(Snapshot(reopened), (PrefsEntries{{"Coins", 1}}));
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

struct Damage {
  const char* name;
  // A std::string rather than a C string, since the bytes may include zeros.
  std::string bytes;    // what "prefs.json" holds
  const char* problem;  // a part of the error line that says what is wrong
  friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

// A sound file of kEarlier with one piece of text replaced.
std::string Edited(const std::string& from, const std::string& to) {
  // The first match is replaced and the checksum stays that of the sound file. If the text is not
  // found, the failure is noted and replace then throws std::out_of_range, because npos lies past
  // the end; no case can run on an undamaged file by mistake.
  std::string text = EncodePrefsFile(kEarlier);
  const auto at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from << " in " << text;
  return text.replace(at, from.size(), to);
}

std::vector<Damage> Damages() {
  const std::string good = EncodePrefsFile(kEarlier);
  // Edited entries also no longer fit their checksum, so "wrong value type" requires the types to
  // be checked before the checksum. 2147483648 is one above INT_MAX, and 1e999 is beyond the range
  // of a double. "Garbage" starts with a zero byte and needs its length of 11, or it would be an
  // empty string. "EntriesNotAnObject" hands the old object to a key "x" so that the text stays
  // valid JSON. The 100000 nested brackets must be answered with an error and not exhaust the
  // stack.
  return {
      {"Garbage", std::string("\x00\xff\x13garbage\x7f", 11), "not valid JSON"},
      {"Empty", "", "empty file"},
      {"TruncatedJson", good.substr(0, good.size() * 2 / 3), "not valid JSON"},
      {"WrongChecksum", Edited("\"value\": 10", "\"value\": 11"), "checksum mismatch"},
      {"NotAnObject", "[1, 2, 3]", "wrong structure"},
      {"NoFormatMarker", R"({"entries": {}, "checksum": "crc32:00000000"})", "wrong structure"},
      {"EntriesNotAnObject", Edited("\"entries\": {", "\"entries\": [1], \"x\": {"), "wrong structure"},
      {"EntryWithoutType", Edited("\"type\": \"int\"", "\"kind\": \"int\""), "wrong structure"},
      {"StringInAnIntEntry", Edited("\"value\": 10", "\"value\": \"10\""), "wrong value type"},
      {"IntOutOfRange", Edited("\"value\": 10", "\"value\": 2147483648"), "wrong value type"},
      {"FractionInAnIntEntry", Edited("\"value\": 10", "\"value\": 10.5"), "wrong value type"},
      {"UnknownType", Edited("\"type\": \"int\"", "\"type\": \"float\""), "wrong value type"},
      {"NewerVersion", Edited("\"version\": 1", "\"version\": 2"), "unsupported version 2"},
      {"NumberTooLargeToRead", Edited("\"value\": 10", "\"value\": 1e999"), "not valid JSON"},
      {"VersionTooLargeToRead", Edited("\"version\": 1", "\"version\": -1e999"), "not valid JSON"},
      {"DeeplyNested", std::string(100000, '[') + std::string(100000, ']'), "wrong structure"},
  };
}

class DamagedFile : public PrefsFiles,
                    public ::testing::WithParamInterface<std::tuple<Damage, bool /*good backup*/>> {};

TEST_P(DamagedFile, IsSetAsideReportedOnceAndTheStoreStartsFromTheBackupOrEmpty) {
  const auto& [damage, withBackup] = GetParam();
  WriteBytes(File(), damage.bytes);
  if (withBackup) WriteBytes(Backup(), EncodePrefsFile(kLater));

  Prefs prefs(File());
  // The backup holds kLater while the damaged texts come from kEarlier, so the values cannot have
  // been salvaged from the damaged file.
  EXPECT_EQ(Snapshot(prefs), withBackup ? kLater : PrefsEntries{});

  const auto aside = DamagedNames();
  ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(dir.Names());
  // Set aside means moved as it is: the bytes must match exactly, so the player's data can still
  // be examined.
  EXPECT_EQ(ReadBytes(dir / aside[0]), damage.bytes);
  // Opening writes no replacement, even when the values came from the backup; the name stays free
  // until the next save.
  EXPECT_FALSE(fs::exists(File()));

  const auto errors = log.Texts(LogLevel::Error);
  // One line has to carry it all: the store's path, what is wrong, where the file went and what
  // the store started from.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Texts());
  EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(damage.problem), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find((dir / aside[0]).string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(withBackup ? "last good copy" : "starting empty"), std::string::npos) << errors[0];

  // Saving afterwards writes a new file and leaves the damaged one as it was.
  prefs.SetInt("Coins", 42);
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(ReadBytes(dir / aside[0]), damage.bytes);
  Prefs reopened(File());
  EXPECT_EQ(reopened.GetInt("Coins"), 42);
  // "AutumnDemo1enabled" is only in kLater, so it is there exactly when the backup was used, and
  // saving "Coins" must not have dropped it.
  EXPECT_EQ(reopened.HasKey("AutumnDemo1enabled"), withBackup);
  // Still the one line from the first opening: neither the save nor the reopening reports the old
  // damage again.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

// 16 kinds of damage, each with and without a backup, give 32 tests.
INSTANTIATE_TEST_SUITE_P(Prefs, DamagedFile,
                         ::testing::Combine(::testing::ValuesIn(Damages()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "WithBackup" : "NoBackup");
                         });

// What is not a file at the store's name is set aside at once (a FIFO is never
// waited on), with one line that says what it is.
TEST(PrefsNotAFile, IsSetAsideAtOnceSayingWhatItIs) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*plant)(const fs::path&);
    const char* says;
  };
  // Reading /dev/zero never reaches an end, so the kind has to be known before reading. For the
  // link, the line names what it points to and not the link.
  for (const Case& c :
       {Case{"a folder", [](const fs::path& f) { fs::create_directory(f); }, "but a folder"},
        Case{"a FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "but a FIFO"},
        Case{"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
             "but a device"}}) {
    SCOPED_TRACE(c.name);
    // Each round needs a fresh directory and log, which is why this test does without the fixture
    // and switches stderr itself.
    TempDir dir;
    LogCapture log;
    Log::SetStderrEnabled(false);
    c.plant(dir / "prefs.json");
    {
      Prefs prefs(dir / "prefs.json");
      EXPECT_TRUE(prefs.Keys().empty());
      // Closing the store commits this value, which needs the name to be free by then.
      prefs.SetInt("Coins", 4);
    }
    // Switched back before the first ASSERT, which would leave the function early.
    Log::SetStderrEnabled(true);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    // Reads the value back through a new store, so a regular file now stands at the name.
    EXPECT_EQ(Prefs(dir / "prefs.json").GetInt("Coins"), 4);
  }
}

// The store never writes what it would refuse to read at the next start: the
// write that would pass the limit is refused with one line and the old value kept.
TEST_F(PrefsFiles, AWriteThatWouldMakeTheFileUnreadableIsRefused) {
  // Leaves 4096 bytes under the limit for the small entries and the JSON around them.
  const std::string large(kMaxStoredFileSize - 4096, 'x');
  {
    Prefs prefs(File());
    prefs.SetInt("Coins", 100);
    prefs.SetString("Note", "short");
    prefs.SetString("Large", large);
    ASSERT_TRUE(prefs.Save());
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    // 8192 more bytes would pass the limit by about 4096. The same is tried as a value and then as
    // a key, since both count towards the file's size; each costs one error line.
    prefs.SetString("Note", std::string(8192, 'y'));
    prefs.SetInt(std::string(8192, 'k'), 1);
    EXPECT_EQ(prefs.GetString("Note", ""), "short");
    EXPECT_FALSE(prefs.HasKey(std::string(8192, 'k')));
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "too large to be read back"));
    // Room made again is room to use.
    prefs.DeleteKey("Large");
    prefs.SetString("Note", std::string(8192, 'y'));
    EXPECT_EQ(prefs.GetString("Note", "").size(), 8192u);
    // Shortened by the 8192 bytes that "Note" now takes, so the total is about what it was at the
    // first save and fits again.
    prefs.SetString("Large", large.substr(0, large.size() - 8192));
    prefs.SetInt("Coins", 4);
  }
  Prefs again(File());
  EXPECT_EQ(again.GetInt("Coins"), 4);
  EXPECT_EQ(again.GetString("Note", "").size(), 8192u);
  // The final commit came from the destructor and reopening read it back, both without a further
  // error line.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  EXPECT_LE(fs::file_size(File()), kMaxStoredFileSize);
}

TEST_F(PrefsFiles, DamagedFilesNeverOverwriteEachOther) {
  WriteBytes(File(), "first damage");
  { Prefs prefs(File()); }
  // The second damage will usually be set aside within the same second, so the time stamp alone
  // cannot tell the names apart and the "-<n>" ending is needed.
  WriteBytes(File(), "second damage");
  { Prefs prefs(File()); }
  const auto aside = DamagedNames();
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadBytes(dir / aside[0]), ReadBytes(dir / aside[1])};
  // Sorted because the test does not ask which name holds which content, only that both survive.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(PrefsFiles, ADamagedBackupIsSetAsideAsWell) {
  WriteBytes(File(), "{broken");
  WriteBytes(Backup(), "{also broken");
  {
    Prefs prefs(File());
    EXPECT_TRUE(prefs.Keys().empty());
    // IsDamagedName matches the whole base name, so this count leaves out the set-aside backup
    // counted on the next line.
    EXPECT_EQ(DamagedNames().size(), 1u);
    EXPECT_EQ(DamagedNames("prefs.json.bak").size(), 1u);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);  // one per file
  }
  // Only a backup, and a damaged one.
  log.Clear();
  // The first store wrote nothing, so there is no "prefs.json" now and the backup is the only file
  // to try.
  WriteBytes(Backup(), "{broken again");
  Prefs prefs(File());
  EXPECT_TRUE(prefs.Keys().empty());
  // One from each opening: the second must not have replaced the first.
  EXPECT_EQ(DamagedNames("prefs.json.bak").size(), 2u);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

struct Unwritable {
  const char* name;
  bool readOnlyDirectory;  // else the directory's path runs through a regular file
  friend void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }
};

class UnwritableDirectory : public PrefsFiles, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableDirectory, ReportsOnceAndKeepsTheValuesInMemory) {
  fs::path file;
  if (GetParam().readOnlyDirectory) {
    fs::create_directory(dir / "data");
    ::chmod((dir / "data").c_str(), 0555);
    // Root may write whatever the mode bits say, so the commits would succeed and the test would
    // prove nothing.
    if (::access((dir / "data").c_str(), W_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";
    file = dir / "data" / "prefs.json";
  } else {
    // With a regular file in the middle of the path, the folder can be neither created nor
    // entered, whoever the user is.
    WriteBytes(dir / "data", "a file, not a folder");
    file = dir / "data" / "prefs.json";
  }
  {
    Prefs prefs(file, PrefsWrites::Synchronous);
    prefs.SetInt("Coins", 5);
    EXPECT_FALSE(prefs.CommitFrame());
    prefs.SetString("MinuteRewardLastTime", "30.12.2026 01:45:12");
    EXPECT_FALSE(prefs.CommitFrame());
    // Three attempts have failed by now. Each one returns false, but only the first writes an
    // error line.
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("Coins"), 5);
    EXPECT_EQ(prefs.GetString("MinuteRewardLastTime", ""), "30.12.2026 01:45:12");
    // The values stay marked as unsaved, which is what lets a later Save write them without a new
    // change.
    EXPECT_TRUE(prefs.HasUnsavedChanges());

    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    if (GetParam().readOnlyDirectory) {
      ::chmod((dir / "data").c_str(), 0755);
      // With the folder writable again, the same store saves the values it held and logs that it
      // recovered.
      EXPECT_TRUE(prefs.Save());
      EXPECT_TRUE(log.Contains(LogLevel::Info, "saved"));
    }
  }
  // Counted after the store is closed: for the path through a file, the destructor has unsaved
  // values it cannot write, and that must not add a second line.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  if (GetParam().readOnlyDirectory) {
    EXPECT_EQ(Prefs(file).GetInt("Coins"), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Prefs, UnwritableDirectory,
                         ::testing::Values(Unwritable{"ReadOnly", true},
                                           Unwritable{"PathThroughAFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFiles, ADamagedFileThatCannotBeMovedIsNeverOverwritten) {
  fs::create_directory(dir / "data");
  const fs::path file = dir / "data" / "prefs.json";
  // Mode 0555 still lets the file be read, so the damage is noticed, but moving it needs write
  // permission on the folder.
  WriteBytes(file, "{damaged");
  ::chmod((dir / "data").c_str(), 0555);
  if (::access((dir / "data").c_str(), W_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";
  {
    Prefs prefs(file);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be moved aside"));
    ::chmod((dir / "data").c_str(), 0755);
    prefs.SetInt("Coins", 3);
    // The folder is writable again here, yet saving is still refused: the damaged file keeps its
    // name, and a commit would replace the only copy of it.
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("Coins"), 3);
  }
  // Read after the store is closed, so the commit in the destructor is covered as well.
  EXPECT_EQ(ReadBytes(file), "{damaged");
}

// What the permission tests above show where permissions bind, planted so that
// it holds for every user: a commit that fails at any step of the atomic write.
struct FailingStep {
  const char* name;
  FileStep step;
  // An errno value; the error line has to contain its system message.
  int error;
  bool replaced;  // the new file was already in place when the step failed
  friend void PrintTo(const FailingStep& f, std::ostream* os) { *os << f.name; }
};

// Remembers the thread that wrote each error line.
struct ErrorThreads : LogSink {
  // The lock is needed because the store's writer thread may log while the test's thread does.
  void Write(const LogLine& line) override {
    std::lock_guard lock(mutex);
    if (line.level == LogLevel::Error) threads.push_back(std::this_thread::get_id());
  }
  // Returns a copy taken under the lock, so the caller can compare it freely.
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(mutex);
    return threads;
  }
  std::mutex mutex;
  std::vector<std::thread::id> threads;
};

class FailingCommit : public PrefsFiles,
                      public ::testing::WithParamInterface<std::tuple<FailingStep, PrefsWrites>> {};

// On the writer thread the failure is known once the writer is done (Flush),
// and is reported on the store's own thread, as synchronous writes report it.
TEST_P(FailingCommit, IsReportedOnceKeepsTheValuesAndSucceedsOnceTheFaultIsGone) {
  const auto& [failing, writes] = GetParam();
  const bool synchronous = writes == PrefsWrites::Synchronous;
  auto errorThreads = std::make_shared<ErrorThreads>();
  Log::AddSink(errorThreads);
  Prefs prefs(File(), writes);
  prefs.SetInt("Coins", 1);
  // A first commit without a fault leaves a sound file, which the failing commits are compared
  // with.
  ASSERT_TRUE(prefs.Save());
  const std::string committed = ReadBytes(File());
  {
    // Armed until the end of the block, so the retries below fail as well.
    ScopedFileFault fault(failing.step, failing.error);
    prefs.SetInt("Coins", 5);
    // On the writer thread the write may still be running, so this result is checked only for
    // synchronous writes.
    const bool first = prefs.CommitFrame();
    if (synchronous) {
      EXPECT_FALSE(first);
    }
    EXPECT_FALSE(prefs.Flush());
    EXPECT_TRUE(prefs.LastCommitFailed());
    prefs.SetString("MinuteRewardLastTime", "30.12.2026 01:45:12");
    EXPECT_FALSE(prefs.CommitFrame()) << "the store knows its last write failed";
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("Coins"), 5);
    EXPECT_EQ(prefs.GetString("MinuteRewardLastTime", ""), "30.12.2026 01:45:12");
    EXPECT_TRUE(prefs.HasUnsavedChanges());

    const auto errors = log.Texts(LogLevel::Error);
    // One line for the commit, the flush and both retries together.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::error_code(failing.error, std::generic_category()).message()),
              std::string::npos)
        << errors[0];
    EXPECT_FALSE(fs::exists(Temp())) << "a failed write must not look like a finished one";
    // When the folder sync fails, the rename has already happened and the file holds the new
    // values, although the commit still counts as failed.
    if (!failing.replaced) {
      EXPECT_EQ(ReadBytes(File()), committed);
    }
  }
  // No value is set again: Save has to write what the failed commits left in memory.
  EXPECT_TRUE(prefs.Save());
  EXPECT_FALSE(prefs.LastCommitFailed());
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "saved"));
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  Log::RemoveSink(errorThreads);
  // Exactly one error line, written by this thread in both modes. Info lines such as "saved" are
  // not recorded by the sink.
  EXPECT_EQ(errorThreads->Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
  Prefs reopened(File());
  EXPECT_EQ(reopened.GetInt("Coins"), 5);
  EXPECT_EQ(reopened.GetString("MinuteRewardLastTime", ""), "30.12.2026 01:45:12");
}

// Seven steps in two write modes give 14 tests. The folder exists by the time "FolderNotCreated"
// is armed, so that case relies on later commits passing through the step too.
INSTANTIATE_TEST_SUITE_P(
    Prefs, FailingCommit,
    ::testing::Combine(::testing::Values(FailingStep{"FolderNotCreated", FileStep::CreateFolder, EACCES,
                                                     false},
                                         FailingStep{"TempNotCreated", FileStep::CreateTemp, EACCES, false},
                                         FailingStep{"DiskFull", FileStep::WriteTemp, ENOSPC, false},
                                         FailingStep{"SyncFails", FileStep::SyncTemp, EIO, false},
                                         FailingStep{"BackupNotKept", FileStep::KeepPrevious, EACCES, false},
                                         FailingStep{"RenameRefused", FileStep::Replace, EACCES, false},
                                         FailingStep{"FolderSyncFails", FileStep::SyncFolder, EIO, true}),
                       ::testing::Values(PrefsWrites::Synchronous, PrefsWrites::OnWriterThread)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + ::testing::PrintToString(std::get<1>(info.param));
    });

TEST_F(PrefsFiles, ADamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
  WriteBytes(File(), "{damaged");
  {
    // The optional lets the store be built while the fault is armed and live on after it has gone,
    // so the refused save below is not caused by the fault itself.
    std::optional<Prefs> prefs;
    {
      ScopedFileFault fault(FileStep::SetAside, EACCES);
      prefs.emplace(File());
    }
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be moved aside"));
    prefs->SetInt("Coins", 3);
    // The store has to remember that the damaged file still holds the name, since nothing stops
    // the write any more.
    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(prefs->GetInt("Coins"), 3);
  }
  EXPECT_EQ(ReadBytes(File()), "{damaged");
  // No temp file, backup or set-aside copy either: the refused save and the closing of the store
  // left no trace.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

}  // namespace
}  // namespace solvane
