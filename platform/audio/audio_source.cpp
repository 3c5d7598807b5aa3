/*
 * Moves the position of playing sources on, with one engine system serving all of them. Play
 * enters a source in the engine's AudioClock list and adds the system with the first entry; Pause,
 * Stop and OnDestroy take the source out, and the system goes with the last. Each pass hands the
 * frame's step to AdvancePlayback, which wraps the position or stops the source at the end of its
 * clip.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {

SOLVANE_REGISTER(AudioSource) {
  t.Field("clip", &AudioSource::clip);
  t.Field("loop", &AudioSource::loop);
  t.Field("volume", &AudioSource::volume);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("mute", &AudioSource::mute);
  t.Field("time", &AudioSource::time);
  t.Field("spatialBlend", &AudioSource::spatialBlend);
  t.Field("minDistance", &AudioSource::minDistance);
  t.Field("maxDistance", &AudioSource::maxDistance);
  t.Method("Play", &AudioSource::Play);
  t.Method("Pause", &AudioSource::Pause);
  t.Method("UnPause", &AudioSource::UnPause);
  t.Method("Stop", &AudioSource::Stop);
}

namespace {

// The playing sources of an engine and the system that moves them on, owned by
// the engine. The system exists only while something plays, and goes when the
// last source stops or is destroyed (destruction hooks also run when an engine goes).
struct AudioClock {
  Engine::SystemId system = 0;
  std::vector<Ref<AudioSource>> playing;
};

void Untrack(AudioSource& source) {
  Engine* engine = Engine::CurrentOrNull();
  AudioClock* clock = engine ? engine->FindService<AudioClock>() : nullptr;
  if (!clock || clock->playing.empty()) return;
  auto& list = clock->playing;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Ref<AudioSource>& r) { return r.id() == source.id(); }),
             list.end());
  if (list.empty()) {
    engine->RemoveSystem(clock->system);
    clock->system = 0;
  }
}

void Track(AudioSource& source) {
  Engine& engine = Engine::Current();
  AudioClock& clock = engine.Service<AudioClock>();
  // Play on a source that already plays must not enter it twice, or its time would advance by two
  // steps a frame.
  for (auto& r : clock.playing)
    if (r.id() == source.id()) return;
  clock.playing.emplace_back(&source);
  if (clock.system) return;
  Engine* e = &engine;
  clock.system = engine.AddSystem(Stage::Pose, "audio clock", [e] {
    const AudioClock* c = e->FindService<AudioClock>();
    if (!c) return;
    const GameTime& t = e->time();
    const float dt = std::min(t.unscaledDeltaTime, t.maximumDeltaTime);
    // Walks a copy, because AdvancePlayback can reach Stop, whose Untrack erases from the list
    // itself.
    for (const Ref<AudioSource>& r : std::vector<Ref<AudioSource>>(c->playing))
      if (AudioSource* s = r.Get()) s->AdvancePlayback(dt);
  });
}

}  // namespace

void AudioSource::Play() {
  if (!clip) {
    Log::Warning("AudioSource on '{}': no clip to play", node_ ? name() : std::string("?"));
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '{}': cannot play while disabled or inactive", name());
    return;
  }
  // A time of 5 on a 3 second clip clamps to 3, which is the end, so playback starts over at 0.
  time = std::clamp(time, 0.0f, clip->length());
  if (time >= clip->length()) time = 0;
  playing_ = true;
  Track(*this);
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  Untrack(*this);
}

void AudioSource::Stop() {
  // Rewinds before the early return, so that a paused source, which no longer counts as playing,
  // also goes back to 0.
  time = 0;
  if (!playing_) return;
  playing_ = false;
  Untrack(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  playing_ = false;
  Untrack(*this);
}

void AudioSource::AdvancePlayback(float seconds) {
  if (!playing_ || !clip) return;
  const float length = clip->length();
  time = std::max(time, 0.0f) + std::max(seconds, 0.0f);
  if (time < length) return;
  // A loop keeps the overshoot: 2.9 s plus a step of 0.3 in a 3 s clip gives 0.2. The length test
  // keeps zero out of fmod, so an empty clip stops instead.
  if (loop && length > 0) {
    time = std::fmod(time, length);
  } else {
    // The end of a clip that does not loop: stopped and rewound.
    Stop();
  }
}

}  // namespace solvane
