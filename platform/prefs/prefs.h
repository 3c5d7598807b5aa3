#pragma once
// The preference store: a persistent map from text keys (UTF-8, case-sensitive)
// to 32-bit int or string values. A key holds one type at a time: reading it as
// the other type gives the default, writing the other type replaces it. A read
// never creates a key.
//
// Persistence: writes stay in memory until the engine calls CommitFrame() at the
// end of the frame, which commits all of that frame's writes together; Save()
// commits at once and waits until it is on the disk, and the destructor
// commits what is left (normal exit). A commit encodes the whole store on the
// calling thread and hands that snapshot to a PrefsWriter, which puts it on the
// disk with one WriteFileAtomically (platform/core/stored_file.h): it writes
// "<file>.tmp" and syncs it, keeps the current file as "<file>.bak" (the last
// good copy, by a hard link), renames the new one over "<file>" in one step and
// syncs the directory. "<file>" is there at every moment, and a crash leaves the
// store as it was at the end of some commit, never half of one. The backup is
// one commit behind the file. Writing the value a key already holds changes
// nothing and commits nothing.
//
// Writes: by default the writer runs on a thread of its own, so the frame never
// waits on a sync: reads always see the newest values (memory is the truth, the
// disk lags by the commits still on their way). When commits come faster than
// the disk, only the newest waiting snapshot is written: each is a whole store.
// Save(), Flush(), the destructor, the engine's shutdown and the application
// going to the background (os::FeedFocus) wait for the writer.
// PrefsWrites::Synchronous runs every write inside the call that commits it,
// for builds without threads and for tests that look at the disk between
// commits.
//
// Opening: a leftover "<file>.tmp" that decodes soundly (whole JSON of the
// store's shape whose checksum matches its entries) is a commit stopped just
// before its rename; it is finished and the store starts from it. Any other
// leftover temp file was cut off before it was complete and is removed. A file
// that cannot be read or is damaged (bad JSON, a number out of range, wrong
// structure or value type, checksum mismatch) is renamed to
// "<file>.damaged-YYYYMMDD-HHMMSS" (never over an existing name) and reported
// with one error line; the store then starts from "<file>.bak" if that is
// sound, or empty. A missing "<file>" with a sound "<file>.bak" (what the
// renames of older versions could leave) starts from the backup too. If a
// damaged file cannot be moved aside, the store keeps its values in memory
// only rather than overwrite it.
//
// A failed commit (unwritable directory, full disk) is reported once per run of
// failures, on the thread that owns the store (the writer only keeps the
// outcome); the values stay in memory and the next commit tries again.
//
// One process and one Prefs per file, used on the main thread only: the only
// lock is the one the writer shares with it. The game holds its data folder's
// lock (FileLogSink::TryLock) while it runs, so a second game never opens the
// same store.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/compat.h"
#include "platform/prefs/prefs_file.h"

namespace solvane {

class PrefsWriter;

enum class PrefsWrites {
  OnWriterThread,  // the frame hands its snapshot over and goes on
  Synchronous,     // each commit is on the disk when the call returns
};

// Where there are no threads (the web page) each commit writes in the frame.
inline constexpr PrefsWrites kDefaultPrefsWrites =
    compat::kHasThreads ? PrefsWrites::OnWriterThread : PrefsWrites::Synchronous;

class Prefs {
 public:
  // In memory only: nothing is read from or written to disk.
  Prefs();
  // Backed by `file`, which is loaded now.
  explicit Prefs(std::filesystem::path file, PrefsWrites writes = kDefaultPrefsWrites);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
  std::int32_t GetInt(std::string_view key) const { return GetInt(key, 0); }
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  // Keys and texts that are not valid UTF-8 cannot be stored, nor a write that
  // would make the file larger than the store reads back (kMaxStoredFileSize):
  // the write is refused with an error line and the old value kept.
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;

  // Commits now if anything is unsaved and waits until the writer has put it
  // on the disk; false if that failed.
  bool Save();
  // Called by the engine once at the end of every frame: commits if anything
  // was written since the last call. False if that commit could not be made
  // or, as far as the store knows yet, its write failed (synchronous: the
  // write itself failed). A frame without writes returns true.
  bool CommitFrame();
  // Waits until the writer has put everything committed so far on the disk
  // (what was written since the last commit stays in memory); false if the
  // newest of it could not be written.
  bool Flush();

  void DeleteKey(std::string_view key);
  void DeleteAll();
  // All keys, in byte order.
  std::vector<std::string> Keys() const;

  bool Persistent() const { return !file_.empty(); }
  const std::filesystem::path& File() const { return file_; }
  PrefsWrites writes() const { return writes_; }
  // Something written is not known to be on the disk yet.
  bool HasUnsavedChanges() const;
  // The last commit failed (a full disk, a folder that cannot be written):
  // what was written since is not on the disk yet. A write that fails on the
  // writer thread shows here from the next commit or flush on.
  bool LastCommitFailed() const { return failing_; }

 private:
  void Load();
  // Puts a complete temp file left by a crash in place; false if there is none.
  bool FinishInterruptedCommit(bool mainPresent, PrefsDecoded& main);
  // Moves a damaged file aside and reports it; false if it had to stay.
  bool SetAside(const std::filesystem::path& file, const std::string& problem, const std::string& outcome);
  // Hands the whole store to the writer; false if it could not be.
  bool Commit();
  // Takes in the writer's newest outcome: reports a failure once per run of
  // failures, and a success after them.
  void Collect();
  void ReportFailure(const std::string& error);
  void MarkDirty();
  // Whether `key` may hold `value` within the size the store reads back; reports a refusal.
  bool Fits(std::string_view key, const PrefsValue& value, const PrefsValue* old);
  void CountEntries();
  std::filesystem::path BackupPath() const;
  std::filesystem::path TempPath() const;

  std::filesystem::path file_;
  PrefsWrites writes_ = PrefsWrites::Synchronous;
  PrefsEntries entries_;
  bool dirty_ = false;                   // something is not yet on disk
  bool writtenThisFrame_ = false;        // something was written since the last CommitFrame
  bool fileIsGood_ = false;              // as loaded: file_ is sound (the writer keeps it from then on)
  bool blocked_ = false;                 // a damaged file_ could not be moved aside
  bool failing_ = false;                 // the last commit failed (and was reported)
  std::size_t encodedSize_ = 0;          // bytes the file takes at most (EncodedEntrySize)
  std::unique_ptr<PrefsWriter> writer_;  // made at the first commit
  std::uint64_t handedOver_ = 0;         // number of the newest snapshot given to the writer
  std::uint64_t collected_ = 0;          // number of the newest outcome taken in
};

}  // namespace solvane
