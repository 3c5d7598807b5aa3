#include "platform/core/stored_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <system_error>

namespace solvane {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// ---- planted faults ----

struct Fault {
  bool planted = false;
  bool kill = false;
  int error = 0;
};

struct Faults {
  std::mutex mutex;
  std::array<Fault, std::size_t(FileStep::SetAside) + 1> at{};
  std::atomic<int> planted{0};
};

Faults& PlantedFaults() {
  static Faults faults;
  return faults;
}

Fault FaultAt(FileStep step) {
  Faults& f = PlantedFaults();
  if (f.planted.load(std::memory_order_acquire) == 0) return {};
  std::lock_guard lock(f.mutex);
  return f.at[std::size_t(step)];
}

void Die() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

// 0 to go on, else the errno the step fails with.
int PlantedError(FileStep step) {
  const Fault fault = FaultAt(step);
  if (!fault.planted) return 0;
  if (fault.kill) Die();
  return fault.error;
}

// Runs `op` (which returns 0 or -1 with errno set) unless a fault is planted at `step`.
template <class Op>
int Attempt(FileStep step, Op op) {
  if (const int planted = PlantedError(step)) {
    errno = planted;
    return -1;
  }
  return op();
}

bool Failed(std::string& error, const std::string& what, int errnum) {
  error = what + ": " + ErrnoText(errnum);
  return false;
}

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool WriteAll(int fd, std::string_view bytes) {
  const Fault fault = FaultAt(FileStep::WriteTemp);
  std::size_t end = bytes.size();
  if (fault.planted && fault.kill) end /= 2;
  if (fault.planted && !fault.kill) {
    errno = fault.error;
    return false;
  }
  for (std::size_t done = 0; done < end;) {
    const ssize_t n = ::write(fd, bytes.data() + done, end - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += std::size_t(n);
  }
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
  const int syncError = errno;
  ::close(fd);
  return ok || Failed(error, "cannot sync folder " + folder.string(), syncError);
}

bool KeepPrevious(const fs::path& file, const fs::path& keepAs, std::string& error) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return true;  // nothing to keep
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
  if (!WriteFileAtomically(keepAs, previous.bytes, copyError)) {
    error = "cannot keep the previous file (" + copyError + ")";
    return false;
  }
  return true;
}

// The steps after the temp file is complete and synced.
bool PutInPlace(const fs::path& file, const fs::path& temp, const AtomicWriteOptions& options,
                std::string& error) {
  if (!options.keepPreviousAs.empty() && !KeepPrevious(file, options.keepPreviousAs, error)) return false;
  if (Attempt(FileStep::Replace, [&] { return ::rename(temp.c_str(), file.c_str()); }) != 0)
    return Failed(error, "cannot rename " + temp.string() + " to " + file.string(), errno);
  return SyncFolder(FolderOf(file), error);
}

bool WriteAndPutInPlace(const fs::path& file, std::string_view bytes, std::string& error,
                        const AtomicWriteOptions& options, bool& tempCreated) {
  const fs::path folder = FolderOf(file);
  if (const int planted = PlantedError(FileStep::CreateFolder))
    return Failed(error, "cannot create folder " + folder.string(), planted);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create folder " + folder.string() + ": " + ec.message();
    return false;
  }
  const fs::path temp = AtomicTempPath(file);
  const int fd = Attempt(FileStep::CreateTemp, [&] {
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  });
  if (fd < 0) return Failed(error, "cannot create " + temp.string(), errno);
  tempCreated = true;
  if (!WriteAll(fd, bytes)) {
    const int writeError = errno;
    ::close(fd);
    return Failed(error, "cannot write " + temp.string(), writeError);
  }
  if (Attempt(FileStep::SyncTemp, [&] { return ::fsync(fd); }) != 0) {
    const int syncError = errno;
    ::close(fd);
    return Failed(error, "cannot sync " + temp.string(), syncError);
  }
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

StoredFileRead ReadStoredFile(const fs::path& path, std::size_t maxBytes) {
  StoredFileRead result;
  using State = StoredFileRead::State;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.state = State::Unreadable;
    result.error = "cannot be opened: " + ErrnoText(errno);
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uintmax_t(st.st_size) > maxBytes) {
    ::close(fd);
    result.state = State::Unreadable;
    result.error = "too large (" + std::to_string(st.st_size) + " bytes)";
    return result;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.state = State::Unreadable;
      result.error = "cannot be read: " + ErrnoText(errno);
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.append(buffer, std::size_t(n));
    if (result.bytes.size() > maxBytes) {
      result.state = State::Unreadable;
      result.error = "too large";
      result.bytes.clear();
      ::close(fd);
      return result;
    }
  }
  ::close(fd);
  result.state = State::Read;
  return result;
}

fs::path AtomicTempPath(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error,
                         const AtomicWriteOptions& options) {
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

ScopedFileFault::ScopedFileFault(FileStep step, int error) {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at[std::size_t(step)] = Fault{true, false, error};
  f.planted.fetch_add(1, std::memory_order_release);
  step_ = step;
}

ScopedFileFault::ScopedFileFault(FileStep step, Kill) {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at[std::size_t(step)] = Fault{true, true, 0};
  f.planted.fetch_add(1, std::memory_order_release);
  step_ = step;
}

ScopedFileFault::~ScopedFileFault() {
  Faults& f = PlantedFaults();
  std::lock_guard lock(f.mutex);
  f.at[std::size_t(step_)] = Fault{};
  f.planted.fetch_sub(1, std::memory_order_release);
}

}  // namespace solvane
