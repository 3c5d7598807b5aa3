#pragma once
// The sound output. Playback positions are the engine's (AudioSource::time,
// advanced every frame with or without a device); a device only mixes the
// playing sources from those positions.

#include <memory>

namespace solvane {

class Engine;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Called once per presented frame on the main thread.
  virtual void Update(Engine& engine) = 0;
};

// Headless runs and machines without sound: nothing is heard, time still runs.
class NullAudioDevice : public AudioDevice {
 public:
  void Update(Engine&) override {}
};

// The SDL device if one opens, otherwise the null device.
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace solvane
