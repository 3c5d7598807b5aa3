#include "platform/core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/source_tree.h"
#include "platform/core/stored_file.h"

namespace solvane {

namespace fs = std::filesystem;

namespace {

struct PathState {
  std::mutex mutex;
  fs::path override;
  std::optional<fs::path> resolved;
};

PathState& Paths() {
  static PathState state;
  return state;
}

// Empty variables count as unset, as the XDG base-directory rules say.
std::optional<fs::path> FromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
}

fs::path HomeDirectory() {
  if (auto home = FromEnv("HOME")) return *home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  // No home at all (a bare service account): still somewhere writable.
  return fs::temp_directory_path() / ("solvane-" + std::to_string(::getuid()));
}

fs::path Resolve(const fs::path& override) {
  if (!override.empty()) return override;
  if (auto dir = FromEnv("SOLVANE_DATA_DIR")) return *dir;
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = FromEnv("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "solvane";
  return HomeDirectory() / ".local" / "share" / "solvane";
}

}  // namespace

fs::path AssetsDirectoryBeside(const fs::path& executable) {
  std::error_code ec;
  auto holdsAssets = [&](const fs::path& dir) {
    return fs::is_regular_file(dir / "scenes" / "build.json", ec);
  };
  const fs::path dir = executable.lexically_normal().parent_path();
  for (const fs::path& candidate : {dir.parent_path() / "share" / "solvane" / "assets", dir / "assets"})
    if (holdsAssets(candidate)) return candidate;
  fs::path up = dir;
  for (int level = 0; level < 3 && up.has_relative_path(); ++level) {
    up = up.parent_path();
    if (holdsAssets(up / "assets")) return up / "assets";
  }
  return {};
}

fs::path AssetsDirectoryFor(const fs::path& executable, const fs::path& sourceTreeAssets) {
  if (fs::path found = AssetsDirectoryBeside(executable); !found.empty()) return found;
  std::error_code ec;
  if (!sourceTreeAssets.empty() && fs::is_regular_file(sourceTreeAssets / "scenes" / "build.json", ec))
    return sourceTreeAssets;
  return {};
}

fs::path SourceTreeAssetsDirectory() { return SOLVANE_SOURCE_TREE_ASSETS; }

fs::path DefaultAssetsDirectory() {
  if (auto dir = FromEnv("SOLVANE_ASSETS")) return *dir;
  std::error_code ec;
  // Linux names the running program here, whatever the working directory.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe.clear();
  if (fs::path found = AssetsDirectoryFor(exe, SourceTreeAssetsDirectory()); !found.empty()) return found;
  return "assets";
}

void SetDataDirectory(const fs::path& path) {
  std::lock_guard lock(Paths().mutex);
  Paths().override = path;
  Paths().resolved.reset();
}

fs::path DataDirectory() {
  fs::path dir;
  std::error_code ec;
  std::string problem;
  {
    std::lock_guard lock(Paths().mutex);
    if (Paths().resolved) return *Paths().resolved;
    dir = Resolve(Paths().override);
    // Absolute, so that a later change of the working directory cannot move it.
    if (fs::path abs = fs::absolute(dir, ec); !ec) dir = abs;
    // The player's own: made 0700 (a folder that is there already keeps its mode).
    if (!CreatePrivateFolder(dir, problem) && problem.empty()) problem = "unknown error";
    Paths().resolved = dir;
  }
  // Logged outside the lock: a log sink may itself ask for the data directory.
  if (!problem.empty()) Log::Error("Data directory \"{}\" could not be created ({})", dir.string(), problem);
  return dir;
}

}  // namespace solvane
