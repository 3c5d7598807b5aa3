/*
 * Checks how the data directory is chosen, created and reported when it cannot be made. The
 * fixture saves the environment variables and puts them back, because they and the override are
 * shared by the whole process. The table test sets the variables and the override first and only
 * then asks for the directory, as the answer depends on what is set at that moment. The remaining
 * tests use the override to point at paths that fail or whose permissions matter, and count the
 * errors in the captured log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "prefs/temp_dir.h"

namespace solvane {
namespace {

using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// The destructor pairs these names with `saved_` by index, so both must keep the same order.
constexpr const char* kVariables[] = {"SOLVANE_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// Saves and restores the variables that choose the directory, and the override.
class DataDirectoryTest : public ::testing::Test {
 protected:
  DataDirectoryTest() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied at once, because the pointer from getenv may not survive a later
      // setenv. An unset variable is kept apart from an empty one, so each comes back as it was.
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    Log::SetStderrEnabled(false);
  }
  ~DataDirectoryTest() override {
    for (size_t i = 0; i < std::size(kVariables); ++i) Set(kVariables[i], saved_[i]);
    // An empty path removes the override, so a directory inside the deleted temporary folder does
    // not carry over to later tests.
    SetDataDirectory({});
    Log::SetStderrEnabled(true);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }

  TempDir dir;
  LogCapture log;

 private:
  std::vector<std::optional<std::string>> saved_;
};

// One row of the table: which sources are set and the directory that must win. An absent optional
// unsets the variable, while an empty string sets it to nothing.
struct Source {
  const char* name;
  bool flag;
  std::optional<std::string> solvaneDataDir, xdgDataHome;  // "{dir}" stands for the test's directory
  std::string expected;                                    // under the test's directory
  friend void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }
};

class DataDirectorySource : public DataDirectoryTest, public ::testing::WithParamInterface<Source> {};

TEST_P(DataDirectorySource, FirstSetSourceWinsAndTheDirectoryIsCreated) {
  const Source& source = GetParam();
  const auto expand = [&](std::optional<std::string> text) {
    // The five characters of the marker are replaced, so "{dir}/env" becomes the folder `env` in
    // the test's directory. Empty and relative values pass through unchanged, as the table needs
    // them that way.
    if (text && text->starts_with("{dir}")) text->replace(0, 5, dir.path().string());
    return text;
  };
  Set("SOLVANE_DATA_DIR", expand(source.solvaneDataDir));
  Set("XDG_DATA_HOME", expand(source.xdgDataHome));
  // HOME is set in every case, so even the last fallback lands in the temporary folder and never
  // in the real home.
  Set("HOME", (dir / "home").string());
  SetDataDirectory(source.flag ? dir / "flag" : fs::path());

  const fs::path got = DataDirectory();
  EXPECT_EQ(got, dir / source.expected);
  EXPECT_TRUE(fs::is_directory(got));
  EXPECT_TRUE(log.Lines().empty());
}

// Going down the table the stronger sources drop out one by one, and the weaker ones stay set
// where they must lose. The names become part of the test names, so they may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Paths, DataDirectorySource,
    ::testing::Values(Source{"FlagFirst", true, "{dir}/env", "{dir}/xdg", "flag"},
                      Source{"ThenSolvaneDataDir", false, "{dir}/env", "{dir}/xdg", "env"},
                      Source{"ThenXdgDataHome", false, std::nullopt, "{dir}/xdg", "xdg/solvane"},
                      Source{"EmptyVariablesCountAsUnset", false, "", "", "home/.local/share/solvane"},
                      Source{"RelativeXdgDataHomeIsIgnored", false, std::nullopt, "relative/xdg",
                             "home/.local/share/solvane"},
                      Source{"ThenHome", false, std::nullopt, std::nullopt, "home/.local/share/solvane"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataDirectoryTest, AnUncreatableDirectoryIsReportedOnce) {
  // A plain file stands where a folder is needed, so neither the path itself nor anything below it
  // can be created. The path is still returned in both cases.
  WriteBytes(dir / "file", "not a folder");
  SetDataDirectory(dir / "file");
  EXPECT_EQ(DataDirectory(), dir / "file");
  SetDataDirectory(dir / "file" / "below");
  EXPECT_EQ(DataDirectory(), dir / "file" / "below");
  EXPECT_EQ(DataDirectory(), dir / "file" / "below");
  const auto errors = log.Texts(LogLevel::Error);
  // Three calls were made but only two paths failed, so the repeated call for `below` added no
  // second error.
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[1].find((dir / "file" / "below").string()), std::string::npos) << errors[1];
}

// The folders it makes are the player's alone whatever the umask; a path the
// file system refuses (a link loop, a name too long) is reported, not thrown.
TEST_F(DataDirectoryTest, IsMadePrivateAndAPathTheSystemRefusesIsReported) {
  // With a umask of 0 nothing is masked out, so the 0700 found below must come from the code that
  // makes the folders. The old mask is restored right after the call, as it belongs to the whole
  // process.
  const mode_t old = ::umask(0);
  SetDataDirectory(dir / "a" / "b");
  const fs::path made = DataDirectory();
  ::umask(old);
  // The parent `a` did not exist either, so it is checked too: a folder made on the way must be as
  // private as the last one.
  for (const fs::path& folder : {dir / "a", dir / "a" / "b"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_EQ(made, dir / "a" / "b");
  // The two links point at each other, so resolving anything below them never ends and the system
  // gives up with an error.
  fs::create_symlink(dir / "loop-b", dir / "loop-a");
  fs::create_symlink(dir / "loop-a", dir / "loop-b");
  std::string longPath = dir.path().string();
  // Each part has 200 characters, which a file system commonly allows, but 25 of them with their
  // slashes add 5025. That is beyond the 4096 Linux accepts for a whole path.
  for (int i = 0; i < 25; ++i) longPath += "/" + std::string(200, 'a');
  for (const fs::path& refused : {dir / "loop-a" / "data", fs::path(longPath)}) {
    // Clearing the log makes the count of one hold for each path separately.
    log.Clear();
    SetDataDirectory(refused);
    EXPECT_NO_THROW(DataDirectory());
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("could not be created"), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace solvane
