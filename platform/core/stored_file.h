#pragma once
// Files the game writes and reads back on a later run (the preference store,
// the consent state): reading them whole, replacing them so that a crash or a
// power cut leaves the old file or the new one and never neither, and moving
// a damaged one aside under a name of its own.
//
// WriteFileAtomically writes "<file>.tmp", syncs it, optionally keeps the
// current file as a backup (hard link, or a synced copy where links are not
// possible), renames the temp file over "<file>" and syncs the directory.
// "<file>" exists through the whole replacement whenever it existed before, so
// a crash at any point leaves it; a complete "<file>.tmp" left beside it is
// the newer content, which InstallTempFile can finish putting in place.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace solvane {

// Far beyond any real stored file; a larger one is damage, not something to
// load whole. The writer holds to it too, so that it never writes a file the
// next start refuses.
inline constexpr std::size_t kMaxStoredFileSize = 16 * 1024 * 1024;

struct StoredFileRead {
  enum class State { Missing, Read, Unreadable };
  State state = State::Missing;
  std::string bytes;  // State::Read
  std::string error;  // State::Unreadable: what went wrong
};

// The one way the game reads a file whole (its stores, settings, scenes and
// scripts): only a regular file is read, so a folder, a FIFO or a device in
// its place is Unreadable at once instead of hanging the run or filling the
// memory, and never more than `maxBytes`. A missing file (or a missing folder
// on the way) is Missing, not Unreadable. With `followLinks` false a symbolic
// link at `path` itself is Unreadable too.
// What stands at `path` when it is there but is not a regular file ("not a
// regular file but a FIFO", a folder, a device...): a reader that streams a file
// itself asks this first, so that it never waits on a FIFO. Empty otherwise.
std::string NotARegularFile(const std::filesystem::path& path);

StoredFileRead ReadStoredFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxStoredFileSize,
                              bool followLinks = true);

// Opens `path` to append to it, made 0600 if new: only a regular file, never
// through a symbolic link at its name, and without waiting (a FIFO there is
// refused). A descriptor in blocking mode, or -1 with errno set.
int OpenForAppending(const std::filesystem::path& path);

// Writes `bytes` to a file the player named (a screenshot, a recording): in
// place, as a device such as /dev/null must be written where it is, but every
// step checked to the end, the close included, so that a full disk is an error
// and not a file of nothing. A regular file left short is removed.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// "<file>.tmp", where WriteFileAtomically writes before it renames.
std::filesystem::path AtomicTempPath(const std::filesystem::path& file);

struct AtomicWriteOptions {
  // Not empty: the current file (if any) is kept under this name, in the same
  // folder, before it is replaced. Left as it was when there is no current file.
  std::filesystem::path keepPreviousAs;
};

// Creates `folder` and the missing folders above it, each 0700 whatever the
// umask (the player's files are no one else's); one that exists is left as
// it is. False with `error` when one cannot be made or is not a folder.
bool CreatePrivateFolder(const std::filesystem::path& folder, std::string& error);

// Creates the folder if needed (CreatePrivateFolder). The temp file is made
// afresh (never through a link or a file planted at its name) and is 0600.
// Bytes beyond kMaxStoredFileSize are refused before anything is written:
// ReadStoredFile would refuse them on the next start. On failure returns false with `error` saying
// which step failed and why; the temp file is removed, and "<file>" still holds
// its old bytes unless only the final directory sync failed (then it holds the
// new ones, not yet known to be durable).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                         const AtomicWriteOptions& options = {});

// Finishes a replacement interrupted after "<file>.tmp" was complete (the
// caller has verified it): syncs it, keeps the previous file as asked, renames
// it over "<file>" and syncs the directory. On failure the temp file stays.
bool InstallTempFile(const std::filesystem::path& file, std::string& error,
                     const AtomicWriteOptions& options = {});

// Renames a file that cannot be used to "<file>.damaged-YYYYMMDD-HHMMSS" (then
// "-2", "-3", ... so that it never replaces an earlier one), where it can still
// be looked at. The new path, or nothing with `error` set.
std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file, std::string& error);

// ---- fault injection, for test builds -----------------------------------------------

// The steps above at which a test build can plant a fault (testing/file_faults.h).
enum class FileStep {
  CreateFolder,
  CreateTemp,
  WriteTemp,
  SyncTemp,
  KeepPrevious,
  Replace,
  SyncFolder,
  SetAside,
};

// What a planted fault does at a step: fail it with `error` (an errno value),
// or kill the process there.
struct FileFault {
  bool planted = false;
  bool kill = false;
  int error = 0;
};
// Asked at every step, from any thread. Only test builds set one: the shipped
// game has none, and its file steps run their system calls and nothing else.
using FileFaultHook = FileFault (*)(FileStep step);
void SetFileFaultHook(FileFaultHook hook);

}  // namespace solvane
