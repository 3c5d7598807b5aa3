/*
 * Lays out small folder trees under a temporary directory and checks which assets folder the
 * lookup picks for a program at a given place in them. The two table tests work alike: each row
 * makes its folders, writes a build list into some of them, creates the program file and compares
 * the answer with an expected path, where an empty path means nothing was found. The last test
 * sets an environment variable that overrides the lookup and then puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/paths.h"
#include "prefs/temp_dir.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// Where a program lies and which folders hold a build list decide where its
// assets are found.
TEST(AssetsDirectory, IsFoundFromWhereTheProgramLies) {
  // All paths in a row are relative to that row's temporary root.
  struct Case {
    const char* what;
    std::vector<const char*> withBuildList;
    // Made without a build.json, as decoys: the lookup has to pass over them even when they lie
    // nearer to the program.
    std::vector<const char*> emptyFolders;
    const char* program;
    const char* expected;  // empty: none found
  };
  // The upward search has a limit. From out/rel/frontend the root is three folders up and its
  // assets are found; from a/b/c/d it is four up and they are not.
  const Case cases[] = {
      {"installed", {"share/solvane/assets"}, {}, "bin/solvane", "share/solvane/assets"},
      {"beside the program", {"assets"}, {}, "solvane", "assets"},
      {"a build folder in the source tree", {"assets"}, {}, "build/frontend/solvane", "assets"},
      {"a build folder two deep in the source tree", {"assets"}, {}, "out/rel/frontend/solvane", "assets"},
      {"installed inside a source tree",
       {"assets", "prefix/share/solvane/assets"},
       {},
       "prefix/bin/solvane",
       "prefix/share/solvane/assets"},
      {"an assets folder without a build list", {"assets"}, {"bin/assets/scenes"}, "bin/solvane", "assets"},
      {"too far below the source tree", {"assets"}, {}, "a/b/c/d/solvane", ""},
      {"no assets anywhere", {}, {"assets"}, "bin/solvane", ""},
  };
  for (const Case& c : cases) {
    // A fresh root for each row, so folders left by one row cannot satisfy the next.
    testing::TempDir root;
    for (const char* dir : c.withBuildList) {
      fs::create_directories(root.path() / dir / "scenes");
      testing::WriteBytes(root.path() / dir / "scenes" / "build.json", R"({"scenes": []})");
    }
    for (const char* dir : c.emptyFolders) fs::create_directories(root.path() / dir);
    const fs::path program = root.path() / c.program;
    fs::create_directories(program.parent_path());
    testing::WriteBytes(program, "");
    // Paths compare by their text, so the expected one is brought to normal form first; a result
    // that still held ".." parts would not match.
    const fs::path expected = *c.expected ? (root.path() / c.expected).lexically_normal() : fs::path();
    EXPECT_EQ(AssetsDirectoryBeside(program), expected) << c.what;
  }
}

// A build folder anywhere (cmake -B ../elsewhere) falls back on the source
// tree's assets, but never over assets installed or placed beside the program.
TEST(AssetsDirectory, TheSourceTreeIsTheLastPlaceLooked) {
  struct Case {
    const char* what;
    std::vector<const char*> withBuildList;
    const char* program;
    const char* sourceTree;  // the source tree's assets folder
    const char* expected;    // empty: none found
  };
  const Case cases[] = {
      {"a build folder outside the source tree",
       {"src/assets"},
       "elsewhere/frontend/solvane",
       "src/assets",
       "src/assets"},
      {"installed assets come first",
       {"src/assets", "prefix/share/solvane/assets"},
       "prefix/bin/solvane",
       "src/assets",
       "prefix/share/solvane/assets"},
      {"assets beside the program come first",
       {"src/assets", "copy/assets"},
       "copy/solvane",
       "src/assets",
       "copy/assets"},
      {"a source tree whose assets are gone", {}, "elsewhere/frontend/solvane", "src/assets", ""},
      {"no source tree known", {"src/assets"}, "elsewhere/frontend/solvane", "", ""},
  };
  for (const Case& c : cases) {
    testing::TempDir root;
    for (const char* dir : c.withBuildList) {
      fs::create_directories(root.path() / dir / "scenes");
      testing::WriteBytes(root.path() / dir / "scenes" / "build.json", R"({"scenes": []})");
    }
    const fs::path program = root.path() / c.program;
    fs::create_directories(program.parent_path());
    testing::WriteBytes(program, "");
    // An empty entry must stay an empty path, because root.path() / "" would name the root itself
    // and no longer mean "no source tree".
    const fs::path source = *c.sourceTree ? root.path() / c.sourceTree : fs::path();
    const fs::path expected = *c.expected ? (root.path() / c.expected).lexically_normal() : fs::path();
    EXPECT_EQ(AssetsDirectoryFor(program, source), expected) << c.what;
  }
  // This build's own source tree holds the game's assets.
  EXPECT_TRUE(fs::is_regular_file(SourceTreeAssetsDirectory() / "scenes" / "build.json"));
}

TEST(AssetsDirectory, TheEnvironmentComesFirst) {
  // The optional tells a variable that was unset from one that was set but empty. The value is
  // copied because setenv may invalidate the pointer getenv returned.
  std::optional<std::string> saved;
  if (const char* v = std::getenv("SOLVANE_ASSETS")) saved = v;
  ::setenv("SOLVANE_ASSETS", "/somewhere/assets", 1);
  // Nothing here creates this folder, so the variable's value is taken as it stands, with no
  // search for a build list.
  EXPECT_EQ(DefaultAssetsDirectory(), fs::path("/somewhere/assets"));
  // Empty counts as unset: the program's own lookup answers, never an empty path.
  ::setenv("SOLVANE_ASSETS", "", 1);
  EXPECT_FALSE(DefaultAssetsDirectory().empty());
  if (saved)
    ::setenv("SOLVANE_ASSETS", saved->c_str(), 1);
  else
    ::unsetenv("SOLVANE_ASSETS");
}

}  // namespace
}  // namespace solvane
