#pragma once
// Faults planted at the file steps of platform/core/stored_file.h, for the
// tests, the test build of the game (solvane_with_demo) and the crash harness.
// Linked only into those: the shipped game cannot be made to fail its writes.

#include <string>
#include <string_view>

#include "platform/core/stored_file.h"

namespace solvane {

// Plants faults for the rest of the process, from a text of comma-separated
// STEP:kill or STEP:ERRNO items (STEP in kebab case: create-temp, write-temp,
// ...; ERRNO a name such as ENOSPC), each optionally @N: from the step's N-th
// time on. "trace" writes every step reached to stderr. A test build of the
// game reads the text from $SOLVANE_FILE_FAULT at start, so that the crash
// harness can stop it inside a commit's system calls and a test can fill the
// disk. False with `error` for a text it cannot read (nothing is planted then).
bool PlantFileFaults(std::string_view text, std::string& error);
void ClearFileFaults();

// While it lives, every operation at `step` fails with `error` (an errno
// value), or, with `kill`, the process is killed there by SIGKILL (at WriteTemp
// after half of the bytes are written), as a crash or power cut would stop it.
// Tests plant faults that file permissions cannot produce, e.g. when run as root.
class ScopedFileFault {
 public:
  struct Kill {};
  ScopedFileFault(FileStep step, int error);
  ScopedFileFault(FileStep step, Kill);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;

 private:
  FileStep step_;
};

// While it lives, every operation that reaches `step` waits there until
// Release(), as behind a slow disk, so that a test can act while a write is on
// its way. One at a time.
class ScopedFileStepHold {
 public:
  explicit ScopedFileStepHold(FileStep step);
  // Releases what waits.
  ~ScopedFileStepHold();
  ScopedFileStepHold(const ScopedFileStepHold&) = delete;
  ScopedFileStepHold& operator=(const ScopedFileStepHold&) = delete;

  void Release();
  // Waits until `count` operations in all have reached the step.
  void WaitReached(int count);
  int reached() const;
};

}  // namespace solvane
