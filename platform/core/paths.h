#pragma once
// Where the game keeps the player's files (preferences, log).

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

}  // namespace solvane
