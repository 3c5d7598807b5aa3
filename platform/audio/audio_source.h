#pragma once
// Plays a clip. The playback position `time` is advanced by the engine once
// per frame, before the fixed steps and the each-frame hooks, by the frame's game time (a
// long frame counts as the engine's longest step, as game time does; the time
// scale does not slow sound), with or without a sound device: the device only
// mixes what the sources say. So a headless run plays a clip frame for frame
// the same way each time. Advanced before the hooks, a position that the
// hooks read is the one the frame plays from, and a source paused by a hook
// stands at the position that hook saw.

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace solvane {

class AudioSource : public Component {
  SOLVANE_COMPONENT(AudioSource, Component)
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float volume = 1;  // 0..1
  bool playOnAwake = true;
  bool mute = false;
  float time = 0;  // playback position in seconds; setting it seeks (clamped to the clip)
  // 0 plays flat, 1 as a sound at the node's place heard from the main camera (spatial.h).
  float spatialBlend = 0;
  float minDistance = 1;
  float maxDistance = 500;

  // Plays from `time` (so it resumes after Pause and starts over after Stop).
  void Play();
  void Pause();
  void UnPause() { Play(); }
  // Stops and rewinds to 0.
  void Stop();
  bool isPlaying() const { return playing_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Moves playback on by `seconds` (the engine's audio clock calls it).
  void AdvancePlayback(float seconds);

 private:
  bool playing_ = false;
};

}  // namespace solvane
