#pragma once
// Sound data: interleaved float samples in -1..1 at a sample rate, held in
// memory, or a streamed clip: a WAV file's format and where its samples lie,
// read a little at a time while it plays (see audio_stream.h), so that a long
// track never sits decoded in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace solvane {

// Where the samples of a WAV file lie and how they are stored.
struct WavLayout {
  std::string path;
  int frequency = 0;
  int channels = 0;
  int bitsPerSample = 0;
  bool isFloat = false;
  uint64_t dataOffset = 0;  // of the first sample in the file
  uint64_t frames = 0;      // whole sample frames in the data chunk

  size_t bytesPerFrame() const { return size_t(bitsPerSample / 8) * size_t(channels); }
};

class AudioClip {
 public:
  std::string name;
  int frequency = 44100;  // sample frames per second
  int channels = 1;
  std::vector<float> samples;  // interleaved; empty for a streamed clip

  bool streamed() const { return streamedFrames_ > 0; }
  // The file a streamed clip reads from (empty layout for an in-memory clip).
  const WavLayout& stream() const { return layout_; }
  int sampleFrames() const {
    if (streamed()) return int(streamedFrames_);
    return channels > 0 ? int(samples.size() / size_t(channels)) : 0;
  }
  float length() const { return frequency > 0 ? float(double(sampleFrames()) / double(frequency)) : 0.0f; }

  // Clips whose decoded samples would take more bytes than this are streamed.
  static constexpr size_t kStreamAboveBytes = size_t(4) << 20;

  // PCM WAV (8, 16, 24 or 32-bit integer, or 32-bit float); null with an error line otherwise.
  // Decodes the whole file.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
  // Reads only the file's header: a clip that plays by streaming from the file.
  static std::shared_ptr<AudioClip> OpenWavStream(const std::string& path);
  // The layout of a WAV file from its header; false with an error line.
  static bool ReadWavLayout(const std::string& path, WavLayout& out);
  // Turns `frames` stored frames of `layout` at `raw` into floats at `out`.
  static void DecodeFrames(const WavLayout& layout, const uint8_t* raw, size_t frames, float* out);

  static std::shared_ptr<AudioClip> Sine(std::string name, float hertz, float seconds, int frequency = 44100,
                                         float amplitude = 0.25f);
  // What a scene names: "tone:HERTZ:SECONDS" for a sine tone, otherwise a WAV
  // file's path under the assets folder, streamed when it is long (see
  // kStreamAboveBytes). The same text gives the same shared clip.
  static std::shared_ptr<AudioClip> FromSource(const std::string& source);

 private:
  WavLayout layout_;
  uint64_t streamedFrames_ = 0;
};

// Scene data names a clip by its source text (see AudioClip::FromSource).
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> : NoRemap {
  static bool Read(const Json& j, std::shared_ptr<AudioClip>& out, FieldContext& ctx);
  static Json Write(const std::shared_ptr<AudioClip>& v) { return v ? Json(v->name) : Json(); }
};

}  // namespace solvane
