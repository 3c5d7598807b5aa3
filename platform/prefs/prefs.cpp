#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"

namespace solvane {

namespace fs = std::filesystem;

namespace {

// Far beyond any real store; a larger file is damage, not something to load whole.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

enum class ReadState { Missing, Read, Unreadable };

struct FileRead {
  ReadState state = ReadState::Missing;
  std::string bytes;
  std::string error;
};

FileRead ReadWholeFile(const fs::path& path) {
  FileRead result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing directory on the way means a missing file, not an unreadable one.
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.state = ReadState::Unreadable;
    result.error = "cannot be opened: " + ErrnoText(errno);
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxFileSize) {
    ::close(fd);
    result.state = ReadState::Unreadable;
    result.error = "too large (" + std::to_string(st.st_size) + " bytes)";
    return result;
  }
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.state = ReadState::Unreadable;
      result.error = "cannot be read: " + ErrnoText(errno);
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.append(buffer, std::size_t(n));
    if (result.bytes.size() > std::size_t(kMaxFileSize)) {
      result.state = ReadState::Unreadable;
      result.error = "too large";
      ::close(fd);
      return result;
    }
  }
  ::close(fd);
  result.state = ReadState::Read;
  return result;
}

PrefsDecoded Decode(const FileRead& read) {
  if (read.state == ReadState::Unreadable) return PrefsDecoded{std::nullopt, read.error};
  return DecodePrefsFile(read.bytes);
}

// Writes the file and waits until its bytes are on the device.
bool WriteDurably(const fs::path& path, std::string_view bytes, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + ErrnoText(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot write " + path.string() + ": " + ErrnoText(errno);
      ::close(fd);
      return false;
    }
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) {
    error = "cannot sync " + path.string() + ": " + ErrnoText(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + path.string() + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

// Makes the renames in `dir` durable.
bool SyncDirectory(const fs::path& dir, std::string& error) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open directory " + dir.string() + ": " + ErrnoText(errno);
    return false;
  }
  // Some file systems cannot sync a directory (EINVAL); their renames are as durable as they get.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) error = "cannot sync directory " + dir.string() + ": " + ErrnoText(errno);
  ::close(fd);
  return ok;
}

std::string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// "<file>.damaged-<stamp>", then "-2", "-3", ... if that name is taken.
fs::path FreeDamagedName(const fs::path& file) {
  const std::string base = file.string() + ".damaged-" + LocalTimeStamp();
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 2; fs::symlink_status(candidate, ec).type() != fs::file_type::not_found; ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(fs::path file) : file_(std::move(file)) { Load(); }

Prefs::~Prefs() {
  if (dirty_) Commit();
}

fs::path Prefs::BackupPath() const { return fs::path(file_.string() + ".bak"); }
fs::path Prefs::TempPath() const { return fs::path(file_.string() + ".tmp"); }

void Prefs::MarkDirty() {
  dirty_ = true;
  writtenThisFrame_ = true;
}

void Prefs::Load() {
  // Never renamed into place, so never committed; a later commit would truncate it anyway.
  std::error_code ec;
  if (fs::remove(TempPath(), ec))
    Log::Info("Prefs: removed \"{}\" left by an unfinished save", TempPath().string());

  const fs::path backup = BackupPath();
  const FileRead main = ReadWholeFile(file_);
  if (main.state == ReadState::Missing) {
    const FileRead bak = ReadWholeFile(backup);
    if (bak.state == ReadState::Missing) return;
    PrefsDecoded decoded = Decode(bak);
    if (decoded.entries) {
      entries_ = std::move(*decoded.entries);
      MarkDirty();
      Log::Warning("Prefs: \"{}\" is missing; restored the values from \"{}\"", file_.string(),
                   backup.string());
    } else {
      blocked_ = !SetAside(backup, decoded.problem, "starting empty");
    }
    return;
  }

  PrefsDecoded decoded = Decode(main);
  if (decoded.entries) {
    entries_ = std::move(*decoded.entries);
    fileIsGood_ = true;
    return;
  }

  const FileRead bak = ReadWholeFile(backup);
  PrefsDecoded fallback = bak.state == ReadState::Missing ? PrefsDecoded{} : Decode(bak);
  const bool useBackup = fallback.entries.has_value();
  const std::string outcome = useBackup ? "starting from the last good copy \"" + backup.string() + "\""
                                        : std::string("starting empty");
  blocked_ = !SetAside(file_, decoded.problem, outcome);
  if (bak.state != ReadState::Missing && !useBackup &&
      !SetAside(backup, fallback.problem, "it cannot serve as the last good copy"))
    blocked_ = true;
  if (useBackup) {
    entries_ = std::move(*fallback.entries);
    MarkDirty();
  }
}

bool Prefs::SetAside(const fs::path& file, const std::string& problem, const std::string& outcome) {
  const fs::path aside = FreeDamagedName(file);
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    Log::Error(
        "Prefs: \"{}\" is unusable ({}) and could not be moved aside ({}); left it in place, {}, "
        "changes stay in memory only",
        file.string(), problem, ErrnoText(errno), outcome);
    return false;
  }
  Log::Error("Prefs: \"{}\" is unusable ({}); moved it to \"{}\"; {}", file.string(), problem, aside.string(),
             outcome);
  return true;
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = entries_.find(key);
  if (it != entries_.end())
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  return std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void Prefs::SetInt(std::string_view key, std::int32_t value) {
  SOLVANE_MAIN_THREAD_ONLY("Prefs.SetInt");
  if (!IsValidUtf8(key)) {
    Log::Error("Prefs: a key that is not valid UTF-8 cannot be stored; write ignored");
    return;
  }
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), value);
  } else {
    // An unchanged value needs no commit.
    if (const auto* old = std::get_if<std::int32_t>(&it->second); old && *old == value) return;
    it->second = value;
  }
  MarkDirty();
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  SOLVANE_MAIN_THREAD_ONLY("Prefs.SetString");
  if (!IsValidUtf8(key)) {
    Log::Error("Prefs: a key that is not valid UTF-8 cannot be stored; write ignored");
    return;
  }
  if (!IsValidUtf8(value)) {
    Log::Error("Prefs: the text for \"{}\" is not valid UTF-8 and cannot be stored; write ignored", key);
    return;
  }
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), std::string(value));
  } else {
    if (const auto* old = std::get_if<std::string>(&it->second); old && *old == value) return;
    it->second = std::string(value);
  }
  MarkDirty();
}

void Prefs::DeleteKey(std::string_view key) {
  SOLVANE_MAIN_THREAD_ONLY("Prefs.DeleteKey");
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  MarkDirty();
}

void Prefs::DeleteAll() {
  SOLVANE_MAIN_THREAD_ONLY("Prefs.DeleteAll");
  if (entries_.empty()) return;
  entries_.clear();
  MarkDirty();
}

std::vector<std::string> Prefs::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

bool Prefs::Save() {
  writtenThisFrame_ = false;
  return dirty_ ? Commit() : true;
}

bool Prefs::CommitFrame() {
  if (!writtenThisFrame_) return true;
  writtenThisFrame_ = false;
  return dirty_ ? Commit() : true;
}

bool Prefs::Commit() {
  if (!Persistent()) {
    dirty_ = false;
    return true;
  }
  // The damaged file that could not be moved aside is not ours to overwrite.
  if (blocked_) return false;
  std::string error;
  bool ok = false;
  try {
    ok = TryCommit(error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (ok) {
    dirty_ = false;
    if (failing_) Log::Info("Prefs: saved \"{}\" again", file_.string());
    failing_ = false;
    return true;
  }
  ::unlink(TempPath().c_str());
  // Once per run of failures: a frame loop retrying every frame must not flood the log.
  if (!failing_)
    Log::Error("Prefs: could not save \"{}\" ({}); the values are kept in memory", file_.string(), error);
  failing_ = true;
  return false;
}

bool Prefs::TryCommit(std::string& error) {
  const std::string bytes = EncodePrefsFile(entries_);
  const fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create directory " + dir.string() + ": " + ec.message();
    return false;
  }
  const fs::path temp = TempPath();
  if (!WriteDurably(temp, bytes, error)) return false;
  // Only a file known to be sound may become the last good copy.
  if (fileIsGood_ && ::rename(file_.c_str(), BackupPath().c_str()) != 0 && errno != ENOENT) {
    error = "cannot keep the previous file as " + BackupPath().string() + ": " + ErrnoText(errno);
    return false;
  }
  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    error = "cannot rename " + temp.string() + ": " + ErrnoText(errno);
    return false;
  }
  fileIsGood_ = true;
  return SyncDirectory(dir, error);
}

}  // namespace solvane
