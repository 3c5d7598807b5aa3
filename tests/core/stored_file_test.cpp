/*
 * Drives the atomic file writer, its reader and their helpers against real temporary folders, with
 * faults planted at chosen steps. A commit passes through a temp file beside the target, an
 * optional backup of the previous file and a rename, so the tests check which of these names
 * exist, and with which bytes, after success, failure or a kill. Scoped faults end with their
 * block, while faults planted from text last until they are cleared. Where a process has to die or
 * run under a lowered limit, a forked child does it and the parent judges its wait status.
 */
#include "platform/core/stored_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/core/log.h"
#include "prefs/temp_dir.h"
#include "testing/file_faults.h"

namespace solvane {
namespace {

using testing::Inode;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(StoredFile, AtomicWriteReplacesTheFileAndKeepsThePreviousOneWhenAsked) {
  TempDir dir;
  const fs::path file = dir / "data" / "state.json";  // the folder is made on the way
  const AtomicWriteOptions keep{dir / "data" / "state.json.bak"};
  std::string error;

  ASSERT_TRUE(WriteFileAtomically(file, "first", error, keep)) << error;
  EXPECT_EQ(ReadBytes(file), "first");
  EXPECT_FALSE(fs::exists(keep.keepPreviousAs)) << "nothing to keep before the first write";

  // Taken before the second write, because the rename then puts a different file, with its own
  // inode, under this name.
  const ino_t firstInode = Inode(file);
  ASSERT_TRUE(WriteFileAtomically(file, "second", error, keep)) << error;
  EXPECT_EQ(ReadBytes(file), "second");
  EXPECT_EQ(ReadBytes(keep.keepPreviousAs), "first");
  EXPECT_EQ(Inode(keep.keepPreviousAs), firstInode) << "the backup is the previous file itself, linked";

  ASSERT_TRUE(WriteFileAtomically(file, "third", error)) << error;
  EXPECT_EQ(ReadBytes(keep.keepPreviousAs), "first") << "no backup asked, none touched";
  // Listing the whole folder also proves that three commits left no temp file behind.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(file.parent_path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"state.json", "state.json.bak"}));
}

TEST(StoredFile, WithoutHardLinksThePreviousFileIsCopied) {
  TempDir dir;
  const fs::path file = dir / "state.json";
  const AtomicWriteOptions keep{dir / "state.json.bak"};
  std::string error;
  // Written before the fault is planted, so that the next write has a previous file to keep.
  ASSERT_TRUE(WriteFileAtomically(file, "first", error, keep));
  {
    // EPERM at this step means links are unsupported and leads to a copy; EACCES at the same step,
    // in the failure table of the next test, makes the write fail instead.
    ScopedFileFault noLinks(FileStep::KeepPrevious, EPERM);  // what vfat and some FUSE folders answer
    ASSERT_TRUE(WriteFileAtomically(file, "second", error, keep)) << error;
  }
  EXPECT_EQ(ReadBytes(file), "second");
  EXPECT_EQ(ReadBytes(keep.keepPreviousAs), "first");
  EXPECT_NE(Inode(keep.keepPreviousAs), Inode(file));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"state.json", "state.json.bak"}));
}

TEST(StoredFile, AFailedWriteSaysWhichStepFailedAndWhyAndLeavesTheOldFile) {
  // One planted failure: the step it hits, the errno it reports and the words the message must
  // hold to name that step.
  struct Case {
    FileStep step;
    int error;
    const char* says;
  };
  const Case cases[] = {
      {FileStep::CreateFolder, EACCES, "cannot create folder"},
      {FileStep::CreateTemp, EROFS, "cannot create"},
      {FileStep::WriteTemp, ENOSPC, "cannot write"},
      {FileStep::SyncTemp, EIO, "cannot sync"},
      {FileStep::KeepPrevious, EACCES, "cannot keep the previous file"},
      {FileStep::Replace, EBUSY, "cannot rename"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that a leftover of one failed step cannot help or spoil the
    // next.
    TempDir dir;
    const fs::path file = dir / "state.json";
    const AtomicWriteOptions keep{dir / "state.json.bak"};
    std::string error;
    // The first write must succeed without a fault: it gives the KeepPrevious step something to
    // keep and provides the bytes that must survive.
    ASSERT_TRUE(WriteFileAtomically(file, "old", error, keep));
    {
      ScopedFileFault fault(c.step, c.error);
      EXPECT_FALSE(WriteFileAtomically(file, "new", error, keep)) << c.says;
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The reason is compared with the system's own text for the errno, so the test does not depend
    // on how the C library words it.
    EXPECT_NE(error.find(std::error_code(c.error, std::generic_category()).message()), std::string::npos)
        << error;
    EXPECT_EQ(ReadBytes(file), "old") << c.says;
    // A failed write cleans up its temp file; otherwise a later start could take the refused
    // content for an interrupted write.
    EXPECT_FALSE(fs::exists(AtomicTempPath(file))) << c.says;
  }
}

TEST(StoredFile, InstallTempFileFinishesAnInterruptedWrite) {
  TempDir dir;
  const fs::path file = dir / "state.json";
  // Builds the state a stop between writing the temp file and renaming it leaves: the old file in
  // place and the new bytes beside it.
  WriteBytes(file, "old");
  WriteBytes(AtomicTempPath(file), "new");
  std::string error;
  {
    // Unlike WriteFileAtomically, which drops its temp file on failure, this call must keep it,
    // since it holds the only copy of the new bytes.
    ScopedFileFault fault(FileStep::Replace, EACCES);
    EXPECT_FALSE(InstallTempFile(file, error, {dir / "state.json.bak"}));
    EXPECT_EQ(ReadBytes(AtomicTempPath(file)), "new") << "kept for a later try";
  }
  // The retry has to end with "old" in the backup whether or not the failed attempt had already
  // made one.
  ASSERT_TRUE(InstallTempFile(file, error, {dir / "state.json.bak"})) << error;
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(ReadBytes(dir / "state.json.bak"), "old");
  EXPECT_FALSE(fs::exists(AtomicTempPath(file)));
}

TEST(StoredFile, SetAsideNeverReplacesAnEarlierDamagedFile) {
  TempDir dir;
  const fs::path file = dir / "state.json";
  std::string error;
  std::vector<fs::path> aside;
  // The same name is set aside three times in quick succession, so the names given must differ
  // even when no time seems to pass between them.
  for (const char* bytes : {"one", "two", "three"}) {
    WriteBytes(file, bytes);
    auto moved = SetFileAside(file, error);
    ASSERT_TRUE(moved) << error;
    EXPECT_TRUE(moved->filename().string().starts_with("state.json.damaged-")) << *moved;
    aside.push_back(*moved);
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ReadBytes(aside[0]), "one");
  EXPECT_EQ(ReadBytes(aside[1]), "two");
  EXPECT_EQ(ReadBytes(aside[2]), "three");

  WriteBytes(file, "four");
  // Stays planted to the end of the test; the read below does not pass through the SetAside step.
  ScopedFileFault fault(FileStep::SetAside, EACCES);
  EXPECT_FALSE(SetFileAside(file, error));
  // The error here is the bare system text, with no step named in front as the write errors have.
  EXPECT_EQ(error, std::error_code(EACCES, std::generic_category()).message());
  EXPECT_EQ(ReadBytes(file), "four");
}

TEST(StoredFile, ReadTellsMissingFromUnreadable) {
  TempDir dir;
  using State = StoredFileRead::State;
  EXPECT_EQ(ReadStoredFile(dir / "none").state, State::Missing);
  // A missing parent folder counts as a missing file too, so a first start is not mistaken for
  // damage.
  EXPECT_EQ(ReadStoredFile(dir / "no-folder" / "none").state, State::Missing);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(ReadStoredFile(dir / "folder").state, State::Unreadable);
  WriteBytes(dir / "big", std::string(100, 'x'));
  // The limit is inclusive: the 100-byte file is refused at 99 and read at 100.
  const StoredFileRead big = ReadStoredFile(dir / "big", 99);
  EXPECT_EQ(big.state, State::Unreadable);
  EXPECT_NE(big.error.find("too large"), std::string::npos);
  const StoredFileRead fits = ReadStoredFile(dir / "big", 100);
  EXPECT_EQ(fits.state, State::Read);
  EXPECT_EQ(fits.bytes.size(), 100u);
}

// Nothing that is not a regular file is read: each is refused at once (a FIFO
// would wait for a writer for ever, a device would fill the memory), saying what it is.
TEST(StoredFile, ReadRefusesWhatIsNotARegularFileAtOnce) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // Nobody opens the other end, so a plain blocking open for reading would hang the test here
  // rather than fail it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "device");
  fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
  WriteBytes(dir / "file", "{}");
  fs::create_symlink(dir / "file", dir / "link-to-file");
  struct Case {
    const char* name;
    // When false, a symbolic link is refused for being a link, even if it leads to a regular file;
    // the two link-to-file cases differ in this flag alone.
    bool followLinks;
    StoredFileRead::State state;
    const char* says;
  };
  using State = StoredFileRead::State;
  for (const Case& c :
       {Case{"folder", true, State::Unreadable, "but a folder"},
        Case{"fifo", true, State::Unreadable, "but a FIFO"},
        Case{"link-to-fifo", true, State::Unreadable, "but a FIFO"},
        Case{"device", true, State::Unreadable, "but a device"}, Case{"link-to-file", true, State::Read, ""},
        Case{"link-to-file", false, State::Unreadable, "a symbolic link"},
        Case{"file", false, State::Read, ""}}) {
    SCOPED_TRACE(c.name);
    const StoredFileRead read = ReadStoredFile(dir / c.name, 1 << 20, c.followLinks);
    EXPECT_EQ(read.state, c.state) << read.error;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
  }
}

// The writer never goes through a name planted where its temp file goes, makes
// its files the player's alone and its folders too, whatever the umask.
TEST(StoredFile, WritesMakeTheTempFileAfreshAndPrivately) {
  TempDir dir;
  WriteBytes(dir / "outside", "not the game's");
  fs::create_directories(dir / "store");
  // The link sits exactly where the temp file of "store/file" goes; opening it for writing without
  // care would overwrite "outside".
  fs::create_symlink(dir / "outside", dir / "store" / "file.tmp");
  // With an empty umask nothing is masked off, so the modes checked below come from the writer
  // itself.
  const mode_t old = ::umask(0);
  std::string error;
  const bool ok = WriteFileAtomically(dir / "store" / "deeper" / "file", "new", error) &&
                  WriteFileAtomically(dir / "store" / "file", "new", error);
  ::umask(old);
  // Asserted after the umask is put back, because a failing ASSERT returns from the test and would
  // leave the whole process with the changed umask.
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ReadBytes(dir / "outside"), "not the game's");
  EXPECT_EQ(ReadBytes(dir / "store" / "file"), "new");
  // Looks at the link itself: exists() on the path would follow it, and would also say no for a
  // dangling link that is still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "store" / "file.tmp")));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "store" / "file").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "store" / "deeper").c_str(), &st), 0);
  // 0700 keeps the search bit the owner needs to enter the folder, which a file's 0600 does not
  // have.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The reader and the writer hold to one limit: what is written can be read back.
TEST(StoredFile, AWriteTooLargeToReadBackIsRefusedAndTheOldFileKept) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(dir / "file", "old", error)) << error;
  // Exactly the limit is still allowed, and the default limit of the reader accepts it; one byte
  // more is refused.
  EXPECT_TRUE(WriteFileAtomically(dir / "file", std::string(kMaxStoredFileSize, 'x'), error)) << error;
  EXPECT_EQ(ReadStoredFile(dir / "file").state, StoredFileRead::State::Read);
  EXPECT_FALSE(WriteFileAtomically(dir / "file", std::string(kMaxStoredFileSize + 1, 'x'), error));
  EXPECT_NE(error.find("too large to be read back"), std::string::npos) << error;
  // The file kept is the full-size one from the write before, no longer "old".
  EXPECT_EQ(ReadBytes(dir / "file").size(), kMaxStoredFileSize);
  EXPECT_FALSE(fs::exists(dir / "file.tmp"));
}

// The text form of a planted fault (what $SOLVANE_FILE_FAULT holds): from the
// N-th time of its step on, and read whole or not at all.
TEST(StoredFile, FaultsPlantedFromTextActFromTheirCount) {
  TempDir dir;
  std::string error;
  // The refused texts cover an unknown step, a missing action, an unknown errno, a count of 0
  // (counts start at 1) and a valid first part followed by a bad one. Had that first part been
  // planted, the write after the loop would kill the test process.
  for (const char* bad : {"nowhere:ENOSPC", "write-temp", "write-temp:EWHAT", "write-temp:ENOSPC@0",
                          "replace:kill,write-temp:ENOSPC@x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PlantFileFaults(bad, error));
    EXPECT_FALSE(error.empty());
  }
  // Nothing of the refused texts was planted.
  ASSERT_TRUE(WriteFileAtomically(dir / "file", "1", error)) << error;
  // Counting starts at planting: "2" and "3" are the first and second time of the step, and "4" is
  // the third and fails.
  ASSERT_TRUE(PlantFileFaults("write-temp:ENOSPC@3", error)) << error;
  EXPECT_TRUE(WriteFileAtomically(dir / "file", "2", error)) << error;
  EXPECT_TRUE(WriteFileAtomically(dir / "file", "3", error)) << error;
  EXPECT_FALSE(WriteFileAtomically(dir / "file", "4", error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  // Fails as well, so the fault holds from its count on and not for that one time.
  EXPECT_FALSE(WriteFileAtomically(dir / "file", "5", error));
  // No scope ends these faults, so without this call the writes below, and later tests in the
  // process, would keep failing.
  ClearFileFaults();
  EXPECT_EQ(ReadBytes(dir / "file"), "3");
  EXPECT_TRUE(WriteFileAtomically(dir / "file", "6", error)) << error;

  // A kill at a commit's step stops the process there, as the crash harness needs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string e;
    // The first rename goes through and commits "7"; the second is the one that kills, after "8"
    // has been written in full to the temp file. Reaching _exit would mean the kill did not
    // happen, which the parent sees as a normal exit.
    PlantFileFaults("replace:kill@2", e);
    WriteFileAtomically(dir / "file", "7", e);
    WriteFileAtomically(dir / "file", "8", e);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(ReadBytes(dir / "file"), "7");
  // The complete temp file stays beside the committed one, the same state InstallTempFile is there
  // to finish.
  EXPECT_EQ(ReadBytes(dir / "file.tmp"), "8");
}

// A file the player named is written in place, and a write that does not reach
// the disk is an error that leaves no short file behind.
TEST(StoredFile, AWholeFileWriteThatRunsOutOfRoomFailsAndLeavesNothing) {
  TempDir dir;
  std::string error;
  // This device can be opened but answers writes with ENOSPC, which gives a full disk without
  // filling one.
  EXPECT_FALSE(WriteWholeFile("/dev/full", "bytes", error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  // A target that is no regular file is acceptable here, as the player's named path is written
  // directly and not replaced by a rename.
  EXPECT_TRUE(WriteWholeFile("/dev/null", "bytes", error)) << error;
  EXPECT_TRUE(WriteWholeFile(dir / "shot.png", "bytes", error)) << error;
  EXPECT_EQ(ReadBytes(dir / "shot.png"), "bytes");
  // A disk that fills up part way: the file size limit stands in for it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit applies to the whole process and its hard value cannot be raised again without
  // privilege, so it is set in a child. SIGXFSZ is ignored there because its default action would
  // end the child before the write could return an error.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string e;
    // 1000 bytes against a limit of 100: the file can be begun but not finished, unlike the
    // /dev/full case.
    const bool wrote = WriteWholeFile(dir / "big.png", std::string(1000, 'x'), e);
    ::_exit(!wrote && e.find("cannot write it") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Checks made inside the child would not reach this process's test results, so the exit code
  // carries the verdict: 0 for the expected failure and message.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The part that did fit must be removed, or it would pass for a finished picture.
  EXPECT_FALSE(fs::exists(dir / "big.png"));
}

}  // namespace
}  // namespace solvane
