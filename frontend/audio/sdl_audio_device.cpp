#include "frontend/audio/sdl_audio_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {

std::unique_ptr<AudioDevice> OpenAudioDevice() {
  auto sdl = std::make_unique<SdlAudioDevice>();
  if (sdl->Open()) return sdl;
  return std::make_unique<NullAudioDevice>();
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudioDevice::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info("Audio: no sound device ({}); playing silently", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    Log::Info("Audio: cannot open a sound device ({}); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Update(Engine& engine) {
  std::vector<Voice> next;
  for (AudioSource* s : engine.FindObjectsOfType<AudioSource>()) {
    if (!s->isPlaying() || !s->clip || s->mute || !s->enabled()) continue;
    next.push_back({s->id(), s->clip, double(s->time), std::clamp(s->volume, 0.0f, 1.0f), s->loop});
  }
  std::lock_guard lock(mutex_);
  for (Voice& v : next)
    for (const Voice& old : voices_)
      // Keep the mixer's own position unless the engine's moved away from it (a seek).
      if (old.source == v.source && old.clip == v.clip && std::abs(old.position - v.position) < 0.2)
        v.position = old.position;
  voices_ = std::move(next);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
  static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

void SdlAudioDevice::Mix(float* out, int frames) {
  std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
  std::lock_guard lock(mutex_);
  const double step = 1.0 / double(rate_);
  for (Voice& v : voices_) {
    const AudioClip& c = *v.clip;
    const int n = c.sampleFrames();
    if (n == 0) continue;
    for (int i = 0; i < frames; ++i) {
      double at = v.position * double(c.frequency);
      if (at >= double(n)) {
        if (!v.loop) break;
        v.position = std::fmod(v.position, c.length());
        at = v.position * double(c.frequency);
      }
      const int k = int(at);
      const float t = float(at - double(k));
      const int k2 = std::min(k + 1, n - 1);
      for (int ch = 0; ch < 2; ++ch) {
        const int src = std::min(ch, c.channels - 1);
        float a = c.samples[size_t(k) * size_t(c.channels) + size_t(src)];
        float b = c.samples[size_t(k2) * size_t(c.channels) + size_t(src)];
        out[i * 2 + ch] += (a + (b - a) * t) * v.volume;
      }
      v.position += step;
    }
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace solvane
