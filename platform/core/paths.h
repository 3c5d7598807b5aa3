#pragma once
// Where the game keeps the player's files (preferences, log) and where it
// finds its assets.

#include <filesystem>

namespace solvane {

// The game's data directory, resolved on first use in this order: the path
// given to SetDataDirectory (the runner's --data-dir), $SOLVANE_DATA_DIR,
// $XDG_DATA_HOME/solvane, $HOME/.local/share/solvane. The directory is created
// when first resolved; a failure is reported once as an error line and the path
// is still returned, so later writes fail (and report) where they happen.
// Thread-safe.
std::filesystem::path DataDirectory();

// Overrides the data directory; an empty path clears the override. Either way
// the next DataDirectory() call resolves (and creates) the directory again.
void SetDataDirectory(const std::filesystem::path& path);

// The assets directory of a program at `executable`, found from where the
// program lies so that an installed, moved or copied build still runs:
// <exe dir>/../share/solvane/assets (the install layout), <exe dir>/assets,
// then assets/ of a source tree holding the build folder (up to three levels
// above the program). A directory counts when it has scenes/build.json. Empty
// when none is found.
std::filesystem::path AssetsDirectoryBeside(const std::filesystem::path& executable);

// The assets beside `executable` (AssetsDirectoryBeside), else those of the
// source tree the program was built from, wherever its build folder lies
// (`sourceTreeAssets`, when it still has scenes/build.json). Empty when neither.
std::filesystem::path AssetsDirectoryFor(const std::filesystem::path& executable,
                                         const std::filesystem::path& sourceTreeAssets);
// The assets folder of the source tree this program was built from.
std::filesystem::path SourceTreeAssetsDirectory();

// The default assets directory: $SOLVANE_ASSETS when set, else the one beside
// the running program, else the source tree's, else "assets" in the working
// directory.
std::filesystem::path DefaultAssetsDirectory();

}  // namespace solvane
