#include "platform/core/stored_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "prefs/temp_dir.h"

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

  const ino_t firstInode = Inode(file);
  ASSERT_TRUE(WriteFileAtomically(file, "second", error, keep)) << error;
  EXPECT_EQ(ReadBytes(file), "second");
  EXPECT_EQ(ReadBytes(keep.keepPreviousAs), "first");
  EXPECT_EQ(Inode(keep.keepPreviousAs), firstInode) << "the backup is the previous file itself, linked";

  ASSERT_TRUE(WriteFileAtomically(file, "third", error)) << error;
  EXPECT_EQ(ReadBytes(keep.keepPreviousAs), "first") << "no backup asked, none touched";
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
  ASSERT_TRUE(WriteFileAtomically(file, "first", error, keep));
  {
    ScopedFileFault noLinks(FileStep::KeepPrevious, EPERM);  // what vfat and some FUSE folders answer
    ASSERT_TRUE(WriteFileAtomically(file, "second", error, keep)) << error;
  }
  EXPECT_EQ(ReadBytes(file), "second");
  EXPECT_EQ(ReadBytes(keep.keepPreviousAs), "first");
  EXPECT_NE(Inode(keep.keepPreviousAs), Inode(file));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"state.json", "state.json.bak"}));
}

TEST(StoredFile, AFailedWriteSaysWhichStepFailedAndWhyAndLeavesTheOldFile) {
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
    TempDir dir;
    const fs::path file = dir / "state.json";
    const AtomicWriteOptions keep{dir / "state.json.bak"};
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "old", error, keep));
    {
      ScopedFileFault fault(c.step, c.error);
      EXPECT_FALSE(WriteFileAtomically(file, "new", error, keep)) << c.says;
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(std::error_code(c.error, std::generic_category()).message()), std::string::npos)
        << error;
    EXPECT_EQ(ReadBytes(file), "old") << c.says;
    EXPECT_FALSE(fs::exists(AtomicTempPath(file))) << c.says;
  }
}

TEST(StoredFile, InstallTempFileFinishesAnInterruptedWrite) {
  TempDir dir;
  const fs::path file = dir / "state.json";
  WriteBytes(file, "old");
  WriteBytes(AtomicTempPath(file), "new");
  std::string error;
  {
    ScopedFileFault fault(FileStep::Replace, EACCES);
    EXPECT_FALSE(InstallTempFile(file, error, {dir / "state.json.bak"}));
    EXPECT_EQ(ReadBytes(AtomicTempPath(file)), "new") << "kept for a later try";
  }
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
  ScopedFileFault fault(FileStep::SetAside, EACCES);
  EXPECT_FALSE(SetFileAside(file, error));
  EXPECT_EQ(error, std::error_code(EACCES, std::generic_category()).message());
  EXPECT_EQ(ReadBytes(file), "four");
}

TEST(StoredFile, ReadTellsMissingFromUnreadable) {
  TempDir dir;
  using State = StoredFileRead::State;
  EXPECT_EQ(ReadStoredFile(dir / "none").state, State::Missing);
  EXPECT_EQ(ReadStoredFile(dir / "no-folder" / "none").state, State::Missing);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(ReadStoredFile(dir / "folder").state, State::Unreadable);
  WriteBytes(dir / "big", std::string(100, 'x'));
  const StoredFileRead big = ReadStoredFile(dir / "big", 99);
  EXPECT_EQ(big.state, State::Unreadable);
  EXPECT_NE(big.error.find("too large"), std::string::npos);
  const StoredFileRead fits = ReadStoredFile(dir / "big", 100);
  EXPECT_EQ(fits.state, State::Read);
  EXPECT_EQ(fits.bytes.size(), 100u);
}

}  // namespace
}  // namespace solvane
