/*
 * Takes each snapshot from Submit to Write, either directly on the caller's thread or through a
 * single waiting slot that Run empties on the writer thread. The mutex guards the slot, its number
 * and the last outcome, and is released during the disk work, so a new snapshot can be handed over
 * meanwhile. Submit signals Run through wake_, and Run signals Wait through idle_.
 */
#include "platform/prefs/prefs_writer.h"

#include <exception>
#include <utility>

#include "platform/core/stored_file.h"

namespace solvane {

PrefsWriter::PrefsWriter(std::filesystem::path file, std::filesystem::path backup, bool fileIsGood,
                         bool threaded)
    : file_(std::move(file)), backup_(std::move(backup)), threaded_(threaded), fileIsGood_(fileIsGood) {
  if (threaded_) thread_ = std::thread([this] { Run(); });
}

PrefsWriter::~PrefsWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::uint64_t PrefsWriter::Submit(std::string bytes) {
  if (!threaded_) {
    const std::uint64_t number = ++submitted_;
    std::string error;
    const bool ok = Write(bytes, error);
    std::lock_guard lock(mutex_);
    last_ = Outcome{number, ok, std::move(error)};
    return number;
  }
  std::uint64_t number;
  {
    std::lock_guard lock(mutex_);
    number = ++submitted_;
    // An older snapshot not yet taken is contained in this one.
    waiting_ = std::move(bytes);
    // Numbers may skip: if 3 replaces 2 before the thread takes it, last_ goes from 1 to 3.
    waitingNumber_ = number;
  }
  wake_.notify_one();
  return number;
}

void PrefsWriter::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

bool PrefsWriter::Busy() const {
  std::lock_guard lock(mutex_);
  return waiting_.has_value() || writing_;
}

PrefsWriter::Outcome PrefsWriter::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void PrefsWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return waiting_ || stop_; });
    if (!waiting_) return;  // stopping, and everything handed over is written
    std::string bytes = std::move(*waiting_);
    const std::uint64_t number = waitingNumber_;
    waiting_.reset();
    // Set under the lock that empties the slot, so Wait cannot find the writer idle between taking
    // and writing.
    writing_ = true;
    lock.unlock();
    std::string error;
    const bool ok = Write(bytes, error);
    lock.lock();
    writing_ = false;
    last_ = Outcome{number, ok, std::move(error)};
    idle_.notify_all();
  }
}

bool PrefsWriter::Write(const std::string& bytes, std::string& error) {
  AtomicWriteOptions options;
  // Only a file known to be sound may become the last good copy.
  if (fileIsGood_) options.keepPreviousAs = backup_;
  // An exception leaving the thread function would end the program, so it becomes an ordinary
  // failure.
  try {
    if (!WriteFileAtomically(file_, bytes, error, options)) return false;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  fileIsGood_ = true;
  return true;
}

}  // namespace solvane
