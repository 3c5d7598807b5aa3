/*
 * Reads whole files under a size limit and replaces them so that a crash leaves the old or the new
 * contents under the name. WriteFileAtomically fills and syncs a temp file beside the target,
 * optionally keeps the previous file as a backup, renames the temp over the target and syncs the
 * folder; InstallTempFile joins that path for a temp file already on disk. A shared atomic hook
 * can make these steps fail or kill the process. The temp name depends only on the target, so a
 * file needs one writer at a time. WriteWholeFile, by contrast, writes in place.
 */
#include "platform/core/stored_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

namespace solvane {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// ---- planted faults ----

std::atomic<FileFaultHook> g_faultHook{nullptr};

// The acquire pairs with the release in SetFileFaultHook, so a thread that sees the hook also sees
// what was set up before it was installed.
FileFault FaultAt(FileStep step) {
  const FileFaultHook hook = g_faultHook.load(std::memory_order_acquire);
  return hook ? hook(step) : FileFault{};
}

// SIGKILL cannot be caught, so no destructor or exit handler tidies up and the disk is left as a
// real crash would leave it.
void Die() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

// 0 to go on, else the errno the step fails with.
int PlantedError(FileStep step) {
  const FileFault fault = FaultAt(step);
  if (!fault.planted) return 0;
  if (fault.kill) Die();
  return fault.error;
}

// Runs `op` (which returns 0 or -1 with errno set) unless a fault is planted at `step`.
template <class Op>
int Attempt(FileStep step, Op op) {
  // The operation is skipped and errno set, so callers handle a planted fault through the same
  // branch as a failed system call.
  if (const int planted = PlantedError(step)) {
    errno = planted;
    return -1;
  }
  return op();
}

// Returns false in every case, so a caller can report and leave in one statement.
bool Failed(std::string& error, const std::string& what, int errnum) {
  error = what + ": " + ErrnoText(errnum);
  return false;
}

// A bare name such as "save.dat" has an empty parent, which could not be opened for syncing.
fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool WriteAll(int fd, std::string_view bytes) {
  const FileFault fault = FaultAt(FileStep::WriteTemp);
  std::size_t end = bytes.size();
  // A kill at this step first writes half the bytes, 5 of 10, to leave a torn temp file behind.
  if (fault.planted && fault.kill) end /= 2;
  if (fault.planted && !fault.kill) {
    errno = fault.error;
    return false;
  }
  // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
  for (std::size_t done = 0; done < end;) {
    const ssize_t n = ::write(fd, bytes.data() + done, end - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += std::size_t(n);
  }
  // Faults that only return an error have left above, so this one is a kill.
  if (fault.planted) Die();
  return true;
}

bool SyncFolder(const fs::path& folder, std::string& error) {
  if (const int planted = PlantedError(FileStep::SyncFolder))
    return Failed(error, "cannot sync folder " + folder.string(), planted);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failed(error, "cannot open folder " + folder.string(), errno);
  // Some file systems cannot sync a folder (EINVAL); their renames are as durable as they get.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  // Saved before close, which may overwrite errno.
  const int syncError = errno;
  ::close(fd);
  return ok || Failed(error, "cannot sync folder " + folder.string(), syncError);
}

// Gives the current file a second name instead of moving it, so the file never disappears from its
// own name while the backup is made.
bool KeepPrevious(const fs::path& file, const fs::path& keepAs, std::string& error) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return true;  // nothing to keep
  // link fails when its new name exists, so a staging name left by a crash is removed first.
  const fs::path staging = AtomicTempPath(keepAs);
  ::unlink(staging.c_str());
  // A second name for the current file, moved over the old backup in one step.
  if (Attempt(FileStep::KeepPrevious, [&] { return ::link(file.c_str(), staging.c_str()); }) == 0) {
    if (::rename(staging.c_str(), keepAs.c_str()) == 0) {
      // Already the same file (a crash after this step last time): rename leaves both names.
      ::unlink(staging.c_str());
      return true;
    }
    const int renameError = errno;
    ::unlink(staging.c_str());
    return Failed(error, "cannot keep the previous file as " + keepAs.string(), renameError);
  }
  const int linkError = errno;
  // With these errors a copy may still work: links are unsupported, the file has too many, or the
  // backup is on another file system. Others, such as ENOSPC, stop the write while the current
  // file is still in place.
  if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS && linkError != EMLINK &&
      linkError != EXDEV)
    return Failed(error, "cannot keep the previous file as " + keepAs.string(), linkError);
  // No hard links here: a synced copy serves as well.
  const StoredFileRead previous = ReadStoredFile(file);
  if (previous.state != StoredFileRead::State::Read) {
    error = "cannot copy the previous file to " + keepAs.string() + ": " + previous.error;
    return false;
  }
  std::string copyError;
  // This nested write passes through the same fault steps, so a hook can see WriteTemp or Replace
  // twice in one outer write.
  if (!WriteFileAtomically(keepAs, previous.bytes, copyError)) {
    error = "cannot keep the previous file (" + copyError + ")";
    return false;
  }
  return true;
}

// The steps after the temp file is complete and synced.
bool PutInPlace(const fs::path& file, const fs::path& temp, const AtomicWriteOptions& options,
                std::string& error) {
  // The backup comes before the rename, because afterwards the old contents no longer have the
  // target's name. If it fails, the target stays untouched.
  if (!options.keepPreviousAs.empty() && !KeepPrevious(file, options.keepPreviousAs, error)) return false;
  if (Attempt(FileStep::Replace, [&] { return ::rename(temp.c_str(), file.c_str()); }) != 0)
    return Failed(error, "cannot rename " + temp.string() + " to " + file.string(), errno);
  // The rename lasts through a power loss only once the folder is synced. A failure here returns
  // false although the new contents are already in place.
  return SyncFolder(FolderOf(file), error);
}

// The temp file, made exclusively: a name already there (a leftover, or a
// planted link to somewhere else) is removed, not written through.
int CreateTemp(const fs::path& temp) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temp.c_str(), flags, 0600);
  // Only one retry: if the name is taken again in between, the call fails.
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, 0600);
  if (fd >= 0) (void)::fchmod(fd, 0600);  // whatever the umask
  return fd;
}

bool WriteAndPutInPlace(const fs::path& file, std::string_view bytes, std::string& error,
                        const AtomicWriteOptions& options, bool& tempCreated) {
  // Checked before the disk is touched, so an oversized write leaves the old file and any waiting
  // temp file as they were.
  if (bytes.size() > kMaxStoredFileSize) {
    error = "too large to be read back (" + std::to_string(bytes.size()) + " bytes, at most " +
            std::to_string(kMaxStoredFileSize) + ")";
    return false;
  }
  const fs::path folder = FolderOf(file);
  if (const int planted = PlantedError(FileStep::CreateFolder))
    return Failed(error, "cannot create folder " + folder.string(), planted);
  if (!CreatePrivateFolder(folder, error)) return false;
  const fs::path temp = AtomicTempPath(file);
  const int fd = Attempt(FileStep::CreateTemp, [&] { return CreateTemp(temp); });
  if (fd < 0) return Failed(error, "cannot create " + temp.string(), errno);
  // Tells WriteFileAtomically that the temp file is its own to delete; a failure before this point
  // must not remove one left by an earlier run.
  tempCreated = true;
  if (!WriteAll(fd, bytes)) {
    const int writeError = errno;
    ::close(fd);
    return Failed(error, "cannot write " + temp.string(), writeError);
  }
  // The bytes must reach the device before the rename, or a power loss could leave the target's
  // name on an empty or partial file.
  if (Attempt(FileStep::SyncTemp, [&] { return ::fsync(fd); }) != 0) {
    const int syncError = errno;
    ::close(fd);
    return Failed(error, "cannot sync " + temp.string(), syncError);
  }
  // close can deliver a delayed write error, so it is checked while the old file is still in
  // place.
  if (::close(fd) != 0) return Failed(error, "cannot close " + temp.string(), errno);
  return PutInPlace(file, temp, options, error);
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

static std::string NotRegularText(mode_t mode) {
  if (S_ISDIR(mode)) return "not a regular file but a folder";
  if (S_ISFIFO(mode)) return "not a regular file but a FIFO";
  if (S_ISSOCK(mode)) return "not a regular file but a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file but a device";
  return "not a regular file";
}

// Empty text also comes back when stat fails, so it does not show that the file exists. Links are
// followed: one to a regular file passes.
std::string NotARegularFile(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return NotRegularText(st.st_mode);
}

StoredFileRead ReadStoredFile(const fs::path& path, std::size_t maxBytes, bool followLinks) {
  StoredFileRead result;
  using State = StoredFileRead::State;
  // Clears the bytes so that a read failing halfway does not hand out a partial file.
  auto fail = [&](std::string why) {
    result.state = State::Unreadable;
    result.error = std::move(why);
    result.bytes.clear();
    return result;
  };
  // Non-blocking: opening a FIFO would otherwise wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    // ENOTDIR means that something above the name is not a folder, so the file cannot exist
    // either. Both return the result without an error text.
    if (errno == ENOENT || errno == ENOTDIR) return result;
    if (errno == ELOOP && !followLinks) return fail("a symbolic link, not a file");
    return fail("cannot be opened: " + ErrnoText(errno));
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return fail("cannot be read: " + ErrnoText(errno));
  if (!S_ISREG(st.st_mode)) return fail(NotRegularText(st.st_mode));
  if (std::uintmax_t(st.st_size) > maxBytes)
    return fail("too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) +
                ")");
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot be read: " + ErrnoText(errno));
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (result.bytes.size() + std::size_t(n) > maxBytes)
      return fail("too large (more than " + std::to_string(maxBytes) + " bytes)");
    result.bytes.append(buffer, std::size_t(n));
  }
  result.state = State::Read;
  return result;
}

// Truncates on opening, so the old contents are lost even if the write then fails.
bool WriteWholeFile(const fs::path& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return Failed(error, "cannot create it", errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Non-blocking mode is there for the open, where a FIFO without a reader would wait. It stays on
  // for anything but a regular file, so a full pipe ends in an error instead of a wait.
  if (regular) (void)::fcntl(fd, F_SETFL, 0);
  int problem = 0;
  for (std::size_t done = 0; done < bytes.size() && !problem;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as EIO; otherwise the loop could spin forever.
    if (n <= 0)
      problem = n < 0 ? errno : EIO;
    else
      done += std::size_t(n);
  }
  // Pipes and many devices cannot be synced, so they are left out.
  if (!problem && regular && ::fsync(fd) != 0) problem = errno;
  if (::close(fd) != 0 && !problem) problem = errno;
  if (!problem) return true;
  // Removes the partial file, but never a device or pipe that was there under this name.
  if (regular) ::unlink(path.c_str());
  return Failed(error, "cannot write it", problem);
}

// The caller owns the returned descriptor; on -1, errno holds the reason.
int OpenForAppending(const fs::path& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  // F_SETFL replaces the status flags, so passing O_APPEND clears O_NONBLOCK while writes still go
  // to the end of the file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
    // A file of the wrong type sets no errno, so EINVAL is supplied; the value is kept across
    // close.
    const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // Whatever the umask, and for a file left by an older version; a file system without modes keeps its own.
  if ((st.st_mode & 0777) != 0600) (void)::fchmod(fd, 0600);
  return fd;
}

// Makes missing parents first: for a/b/c with only a present, a/b and then c. Folders already
// there keep their mode; those made here get 0700.
bool CreatePrivateFolder(const fs::path& folder, std::string& error) {
  try {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return true;
      return Failed(error, "cannot create folder " + folder.string(), ENOTDIR);
    }
    if (errno != ENOENT) return Failed(error, "cannot create folder " + folder.string(), errno);
    const fs::path parent = folder.parent_path();
    // The root is its own parent, so the comparison ends the recursion.
    if (!parent.empty() && parent != folder && !CreatePrivateFolder(parent, error)) return false;
    if (::mkdir(folder.c_str(), 0700) != 0) {
      if (errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;  // a racing start
      return Failed(error, "cannot create folder " + folder.string(), errno);
    }
    (void)::chmod(folder.c_str(), 0700);  // whatever the umask
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Stays in the target's folder, since rename cannot cross file systems. The suffix is added to the
// full name, so a.json and a.txt get different temp files.
fs::path AtomicTempPath(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error,
                         const AtomicWriteOptions& options) {
  // Declared outside the try so that the cleanup below still knows about the temp file after an
  // exception.
  bool tempCreated = false;
  bool ok = false;
  try {
    ok = WriteAndPutInPlace(file, bytes, error, options, tempCreated);
  } catch (const std::exception& e) {  // allocation in a path or message
    error = e.what();
  }
  // A temp file that was renamed is gone already; one that was not must not
  // look like a finished write to the next reader.
  if (!ok && tempCreated) ::unlink(AtomicTempPath(file).c_str());
  return ok;
}

// Finishes a write that stopped before its rename. The contents are not checked here, so the
// caller must know that the temp file is complete. Failing before the rename leaves it there for
// another try.
bool InstallTempFile(const fs::path& file, std::string& error, const AtomicWriteOptions& options) {
  try {
    const fs::path temp = AtomicTempPath(file);
    // The crash may have come before the temp file's bytes reached the device.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failed(error, "cannot open " + temp.string(), errno);
    if (Attempt(FileStep::SyncTemp, [&] { return ::fsync(fd); }) != 0) {
      const int syncError = errno;
      ::close(fd);
      return Failed(error, "cannot sync " + temp.string(), syncError);
    }
    ::close(fd);
    return PutInPlace(file, temp, options, error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

std::optional<fs::path> SetFileAside(const fs::path& file, std::string& error) {
  try {
    const std::string base = file.string() + ".damaged-" + LocalTimeStamp();
    fs::path aside = base;
    std::error_code ec;
    // rename would silently replace an existing file, so a free name is sought: the plain stamp,
    // then -2, -3 and so on for files set aside in the same second. Links are not followed, so a
    // dangling one counts as taken.
    for (int n = 2; fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n)
      aside = base + "-" + std::to_string(n);
    if (Attempt(FileStep::SetAside, [&] { return ::rename(file.c_str(), aside.c_str()); }) != 0) {
      error = ErrnoText(errno);
      return std::nullopt;
    }
    return aside;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

// One hook serves the whole process; null turns planted faults off.
void SetFileFaultHook(FileFaultHook hook) { g_faultHook.store(hook, std::memory_order_release); }

}  // namespace solvane
