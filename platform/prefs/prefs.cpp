/*
 * Keeps integer and string values in memory and stores them as one encoded file with a last good
 * copy beside it. Construction with a path loads that file, or else an unfinished save or the
 * backup. Setters and deletes change entries_, keep encodedSize_ in step and mark the store dirty;
 * Save, CommitFrame and the destructor write it all through Commit. Damaged files are moved aside,
 * and when that fails blocked_ makes Commit refuse to write.
 */
#include "platform/prefs/prefs.h"

#include <unistd.h>

#include <system_error>

#include "platform/async/main_thread.h"
#include "platform/core/log.h"
#include "platform/core/stored_file.h"

namespace solvane {

namespace fs = std::filesystem;

namespace {

using FileRead = StoredFileRead;
using ReadState = StoredFileRead::State;

// An unreadable file comes back like a damaged one, with a problem and no entries. Callers deal
// with a missing file before coming here.
PrefsDecoded Decode(const FileRead& read) {
  if (read.state == ReadState::Unreadable) return PrefsDecoded{std::nullopt, read.error};
  return DecodePrefsFile(read.bytes);
}

}  // namespace

Prefs::Prefs() { CountEntries(); }

Prefs::Prefs(fs::path file) : file_(std::move(file)) {
  // Load fills entries_ without touching the size, so the count has to follow it.
  Load();
  CountEntries();
}

void Prefs::CountEntries() {
  encodedSize_ = EncodedFrameSize();
  for (const auto& [key, value] : entries_) encodedSize_ += EncodedEntrySize(key, value);
}

// On success this already records the new size, so the caller must go on to store the value. With
// 1000 bytes in use, replacing a 20-byte entry by a 50-byte one gives 1030.
bool Prefs::Fits(std::string_view key, const PrefsValue& value, const PrefsValue* old) {
  const std::size_t before = old ? EncodedEntrySize(key, *old) : 0;
  const std::size_t after = encodedSize_ - before + EncodedEntrySize(key, value);
  if (after <= kMaxStoredFileSize) {
    encodedSize_ = after;
    return true;
  }
  const std::string shown = key.size() > 40 ? std::string(key.substr(0, 37)) + "..." : std::string(key);
  Log::Error(
      "Prefs: storing \"{}\" would make \"{}\" too large to be read back ({} bytes, at most {}); write "
      "ignored, the old value kept",
      shown, file_.string(), after, kMaxStoredFileSize);
  return false;
}

Prefs::~Prefs() {
  if (dirty_) Commit();
}

fs::path Prefs::BackupPath() const { return fs::path(file_.string() + ".bak"); }
fs::path Prefs::TempPath() const { return AtomicTempPath(file_); }

void Prefs::MarkDirty() {
  // dirty_ lasts until a commit succeeds, while writtenThisFrame_ is cleared by the next Save or
  // CommitFrame, whatever the outcome.
  dirty_ = true;
  writtenThisFrame_ = true;
}

void Prefs::Load() {
  // A backup being made when the process stopped; the previous backup is whole.
  ::unlink(AtomicTempPath(BackupPath()).c_str());

  const fs::path backup = BackupPath();
  const FileRead main = ReadStoredFile(file_);
  // A missing file and a damaged one both yield no entries here, so presence is passed on
  // separately.
  PrefsDecoded decoded = main.state == ReadState::Missing ? PrefsDecoded{} : Decode(main);
  // Comes before any fallback because a complete temp file is newer than both the main file and
  // the backup.
  if (FinishInterruptedCommit(main.state != ReadState::Missing, decoded)) return;

  if (main.state == ReadState::Missing) {
    const FileRead bak = ReadStoredFile(backup);
    if (bak.state == ReadState::Missing) return;
    PrefsDecoded fromBackup = Decode(bak);
    if (fromBackup.entries) {
      entries_ = std::move(*fromBackup.entries);
      // Marked dirty so that the next commit recreates the main file. fileIsGood_ stays false, as
      // there is no main file to keep as a backup.
      MarkDirty();
      Log::Warning("Prefs: \"{}\" is missing; restored the values from \"{}\"", file_.string(),
                   backup.string());
    } else {
      blocked_ = !SetAside(backup, fromBackup.problem, "starting empty");
    }
    return;
  }

  if (decoded.entries) {
    entries_ = std::move(*decoded.entries);
    fileIsGood_ = true;
    return;
  }

  const FileRead bak = ReadStoredFile(backup);
  PrefsDecoded fallback = bak.state == ReadState::Missing ? PrefsDecoded{} : Decode(bak);
  const bool useBackup = fallback.entries.has_value();
  const std::string outcome = useBackup ? "starting from the last good copy \"" + backup.string() + "\""
                                        : std::string("starting empty");
  blocked_ = !SetAside(file_, decoded.problem, outcome);
  // A damaged backup is moved too; if either move fails, the store is blocked.
  if (bak.state != ReadState::Missing && !useBackup &&
      !SetAside(backup, fallback.problem, "it cannot serve as the last good copy"))
    blocked_ = true;
  if (useBackup) {
    // The backup stays in place, and with fileIsGood_ still false the next commit does not replace
    // it.
    entries_ = std::move(*fallback.entries);
    MarkDirty();
  }
}

// Returns true once the entries have come from the temp file, which ends Load, even if installing
// that file failed. False leaves Load to go on with the main file and the backup.
bool Prefs::FinishInterruptedCommit(bool mainPresent, PrefsDecoded& main) {
  const fs::path temp = TempPath();
  const FileRead read = ReadStoredFile(temp);
  if (read.state == ReadState::Missing) return false;
  PrefsDecoded decoded = Decode(read);
  if (!decoded.entries) {
    // Cut off before it was complete, so never committed; the file before it stands.
    std::error_code ec;
    if (fs::remove(temp, ec)) Log::Info("Prefs: removed \"{}\" left by an unfinished save", temp.string());
    return false;
  }
  // Whole and checksummed: the newest commit, stopped just before its rename.
  entries_ = std::move(*decoded.entries);
  // The damaged file has to be out of the way first, or the rename would overwrite it.
  if (mainPresent && !main.entries &&
      !SetAside(file_, main.problem, "starting from the newer save in \"" + temp.string() + "\"")) {
    blocked_ = true;
    return true;
  }
  AtomicWriteOptions options;
  // Only a main file that decoded may replace the backup.
  if (main.entries) options.keepPreviousAs = BackupPath();
  std::string error;
  if (InstallTempFile(file_, error, options)) {
    fileIsGood_ = true;
    Log::Info("Prefs: finished the save that was left in \"{}\"", temp.string());
    return true;
  }
  fileIsGood_ = main.entries.has_value();
  MarkDirty();
  // The failure is logged here, so later failed commits stay quiet and the first success reports
  // the recovery.
  failing_ = true;
  Log::Error("Prefs: could not finish the save left in \"{}\" ({}); its values are kept in memory",
             temp.string(), error);
  return true;
}

// Logs either outcome; callers turn a false result into blocked_, which keeps the file from being
// overwritten.
bool Prefs::SetAside(const fs::path& file, const std::string& problem, const std::string& outcome) {
  std::string error;
  const std::optional<fs::path> aside = SetFileAside(file, error);
  if (!aside) {
    Log::Error(
        "Prefs: \"{}\" is unusable ({}) and could not be moved aside ({}); left it in place, {}, "
        "changes stay in memory only",
        file.string(), problem, error, outcome);
    return false;
  }
  Log::Error("Prefs: \"{}\" is unusable ({}); moved it to \"{}\"; {}", file.string(), problem,
             aside->string(), outcome);
  return true;
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  // A value stored as a string is not converted; the caller gets the default.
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
    if (!Fits(key, value, nullptr)) return;
    entries_.emplace(std::string(key), value);
  } else {
    // An unchanged value needs no commit.
    if (const auto* old = std::get_if<std::int32_t>(&it->second); old && *old == value) return;
    // The old value may be of the other type; passing it lets Fits subtract the size it really
    // takes.
    if (!Fits(key, value, &it->second)) return;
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
    if (!Fits(key, PrefsValue(std::string(value)), nullptr)) return;
    entries_.emplace(std::string(key), std::string(value));
  } else {
    if (const auto* old = std::get_if<std::string>(&it->second); old && *old == value) return;
    // Fits comes after the other checks because it changes the recorded size when it succeeds.
    if (!Fits(key, PrefsValue(std::string(value)), &it->second)) return;
    it->second = std::string(value);
  }
  MarkDirty();
}

void Prefs::DeleteKey(std::string_view key) {
  SOLVANE_MAIN_THREAD_ONLY("Prefs.DeleteKey");
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  // Must precede the erase, which invalidates the iterator.
  encodedSize_ -= EncodedEntrySize(it->first, it->second);
  entries_.erase(it);
  MarkDirty();
}

void Prefs::DeleteAll() {
  SOLVANE_MAIN_THREAD_ONLY("Prefs.DeleteAll");
  if (entries_.empty()) return;
  entries_.clear();
  CountEntries();
  MarkDirty();
}

std::vector<std::string> Prefs::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

bool Prefs::Save() {
  // Cleared so that CommitFrame does not repeat this commit in the same frame.
  writtenThisFrame_ = false;
  return dirty_ ? Commit() : true;
}

bool Prefs::CommitFrame() {
  // After a failed commit the values stay dirty, but this waits for another write before trying
  // again; Save tries whenever dirty_ is set.
  if (!writtenThisFrame_) return true;
  writtenThisFrame_ = false;
  return dirty_ ? Commit() : true;
}

bool Prefs::Commit() {
  // Without a file to write to, the values live in memory only and a commit counts as done.
  if (!Persistent()) {
    dirty_ = false;
    return true;
  }
  // The damaged file that could not be moved aside is not ours to overwrite.
  if (blocked_) return false;
  std::string error;
  bool ok = false;
  try {
    // A standard exception, such as a failed allocation while encoding, becomes an ordinary failed
    // save with the values still dirty.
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
  // Once per run of failures: a frame loop retrying every frame must not flood the log.
  if (!failing_)
    Log::Error("Prefs: could not save \"{}\" ({}); the values are kept in memory", file_.string(), error);
  failing_ = true;
  return false;
}

bool Prefs::TryCommit(std::string& error) {
  AtomicWriteOptions options;
  // Only a file known to be sound may become the last good copy.
  if (fileIsGood_) options.keepPreviousAs = BackupPath();
  if (!WriteFileAtomically(file_, EncodePrefsFile(entries_), error, options)) return false;
  // From here on the file may serve as the backup. After a restore, the first commit thus leaves
  // the old backup alone and the second replaces it.
  fileIsGood_ = true;
  return true;
}

}  // namespace solvane
