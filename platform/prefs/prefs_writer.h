#pragma once
// Puts the preference store's encoded snapshots on the disk: one
// WriteFileAtomically per snapshot (temp file, sync, backup, rename, folder
// sync), so a crash leaves the file of some whole snapshot, never half of one.
//
// On its own thread, the frame hands a snapshot over and goes on: the fsync
// never stalls the frame. Snapshots are whole stores, so when several wait,
// only the newest is written (the older ones are contained in it). Outcomes
// are kept for the owner's thread to collect (the writer never logs, so what
// the player is told stays on the main thread, in frame order). Synchronous,
// the same steps run on the caller's thread inside Submit, for builds without
// threads and tests that need every write done when the call returns.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace solvane {

class PrefsWriter {
 public:
  // The outcome of the newest snapshot written so far.
  struct Outcome {
    std::uint64_t written = 0;  // number of that snapshot (0: none yet)
    bool ok = true;
    std::string error;  // what failed, when !ok
  };

  // `fileIsGood`: `file` holds a sound store, so it may become the backup.
  PrefsWriter(std::filesystem::path file, std::filesystem::path backup, bool fileIsGood, bool threaded);
  // Writes what is still waiting, then stops the thread.
  ~PrefsWriter();
  PrefsWriter(const PrefsWriter&) = delete;
  PrefsWriter& operator=(const PrefsWriter&) = delete;

  // Hands over a whole encoded store; returns its number (1, 2, ...). Threaded,
  // it returns at once; synchronous, once the write is done.
  std::uint64_t Submit(std::string bytes);
  // Waits until every snapshot handed over is written or has failed.
  void Wait();
  // Whether a snapshot handed over is not yet written.
  bool Busy() const;
  Outcome Last() const;
  bool threaded() const { return threaded_; }

 private:
  void Run();
  // The disk steps of one snapshot; false with `error` when one failed.
  bool Write(const std::string& bytes, std::string& error);

  const std::filesystem::path file_;
  const std::filesystem::path backup_;
  const bool threaded_;
  bool fileIsGood_;  // touched only by whoever writes (the thread, or the caller when synchronous)

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a snapshot is waiting, or stop
  std::condition_variable idle_;  // a write has finished
  std::optional<std::string> waiting_;
  std::uint64_t waitingNumber_ = 0;
  std::uint64_t submitted_ = 0;
  bool writing_ = false;
  bool stop_ = false;
  Outcome last_;
  std::thread thread_;  // last: started once the members above are ready
};

}  // namespace solvane
