#pragma once
// Sound data: interleaved float samples in -1..1 at a sample rate.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace solvane {

class AudioClip {
 public:
  std::string name;
  int frequency = 44100;  // sample frames per second
  int channels = 1;
  std::vector<float> samples;  // interleaved

  int sampleFrames() const { return channels > 0 ? int(samples.size() / size_t(channels)) : 0; }
  float length() const { return frequency > 0 ? float(sampleFrames()) / float(frequency) : 0.0f; }

  // PCM WAV (8, 16, 24 or 32-bit integer, or 32-bit float); null with an error line otherwise.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
  static std::shared_ptr<AudioClip> Sine(std::string name, float hertz, float seconds, int frequency = 44100,
                                         float amplitude = 0.25f);
  // What a scene names: "tone:HERTZ:SECONDS" for a sine tone, otherwise a WAV
  // file's path under the assets folder. The same text gives the same shared clip.
  static std::shared_ptr<AudioClip> FromSource(const std::string& source);
};

// Scene data names a clip by its source text (see AudioClip::FromSource).
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> : NoRemap {
  static bool Read(const Json& j, std::shared_ptr<AudioClip>& out, FieldContext& ctx);
  static Json Write(const std::shared_ptr<AudioClip>& v) { return v ? Json(v->name) : Json(); }
};

}  // namespace solvane
