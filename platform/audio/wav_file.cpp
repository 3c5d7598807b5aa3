/*
 * Writes 16-bit PCM WAV data: WriteWavHeader lays out the header, and WriteMonoWav puts it in
 * front of the samples it pulls from a callback. The frame count must be known beforehand, because
 * the sizes go out first and are not patched later.
 */
#include "platform/audio/wav_file.h"

#include <fstream>
#include <vector>

namespace solvane {

namespace {

void Put(std::ostream& o, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) o.put(char((v >> (8 * i)) & 0xFF));  // little-endian whatever the host
}

}  // namespace

void WriteWavHeader(std::ostream& o, int channels, int rate, uint64_t frames) {
  const uint32_t block = uint32_t(channels) * 2;
  const uint32_t data = uint32_t(frames * block);
  o.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the header: 44 - 8 = 36, plus the samples.
  Put(o, 36 + data, 4);
  o.write("WAVEfmt ", 8);
  Put(o, 16, 4);
  Put(o, 1, 2);  // PCM
  Put(o, uint32_t(channels), 2);
  Put(o, uint32_t(rate), 4);
  Put(o, uint32_t(rate) * block, 4);
  Put(o, block, 2);
  Put(o, 16, 2);
  o.write("data", 4);
  Put(o, data, 4);
}

bool WriteMonoWav(const std::string& path, int rate, uint64_t frames,
                  const std::function<int16_t(uint64_t)>& sample) {
  std::ofstream o(path, std::ios::binary);
  if (!o) return false;
  WriteWavHeader(o, 1, rate, frames);
  std::vector<char> buffer;
  buffer.reserve(1 << 16);
  for (uint64_t i = 0; i < frames; ++i) {
    const auto s = uint16_t(sample(i));
    buffer.push_back(char(s & 0xFF));
    buffer.push_back(char(s >> 8));
    if (buffer.size() >= (1 << 16)) {
      o.write(buffer.data(), std::streamsize(buffer.size()));
      buffer.clear();
    }
  }
  o.write(buffer.data(), std::streamsize(buffer.size()));
  // Flushing first lets a late write error, such as a full disk, show in the result.
  return bool(o.flush());
}

}  // namespace solvane
