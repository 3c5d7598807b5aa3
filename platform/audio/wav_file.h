#pragma once
// Writing 16-bit PCM WAV files, the format the sound clips read: the build's
// synthesised tracks, and the tests' and benchmarks' own sounds.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace solvane {

// The 44-byte header of `frames` frames of `channels` 16-bit channels at `rate`.
void WriteWavHeader(std::ostream& out, int channels, int rate, uint64_t frames);

// A mono file of `frames` samples, `sample(i)` for the i-th, written in blocks.
// False when the file cannot be written whole.
bool WriteMonoWav(const std::string& path, int rate, uint64_t frames,
                  const std::function<int16_t(uint64_t)>& sample);

}  // namespace solvane
