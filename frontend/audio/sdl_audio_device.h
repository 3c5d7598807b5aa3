#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "frontend/audio/audio_device.h"
#include "platform/core/object.h"

namespace solvane {

class AudioClip;
class AudioStream;

// Mixes on SDL's audio thread. The main thread hands over a snapshot of the
// playing sources each frame (their clips, positions and channel gains, the
// last from the main camera for 3D sources); the mixer keeps its own read
// position per source and jumps to the engine's when the two drift apart (a
// seek). A streamed clip is read from its AudioStream, opened when the source
// starts and released when it stops.
class SdlAudioDevice : public AudioDevice {
 public:
  ~SdlAudioDevice() override;
  bool Open();
  void Update(Engine& engine) override;
  // Adds `frames` stereo frames of the playing sources to `out` (cleared first). The
  // audio thread calls it; so can code that wants the mix without a device.
  void Mix(float* out, int frames);
  int sampleRate() const { return rate_; }

 private:
  struct Voice {
    ObjectId source;
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // seconds
    float gainLeft = 1, gainRight = 1;
    bool loop = false;
    // A streamed clip: frames taken from the stream, starting at clip frame
    // blockFirst, and the read position in frames counted from it.
    std::shared_ptr<AudioStream> stream;
    std::vector<float> block;
    double cursor = 0;
    bool done = false;
  };
  static void Callback(void* self, uint8_t* stream, int bytes);
  void MixMemory(Voice& v, float* out, int frames);
  void MixStream(Voice& v, float* out, int frames);

  uint32_t device_ = 0;
  int rate_ = 48000;
  std::mutex mutex_;
  std::vector<Voice> voices_;
};

}  // namespace solvane
