#include "frontend/audio/sdl_audio_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/spatial.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"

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

namespace {

// ALSA (and sndio over it) writes a page of its own complaints to the terminal
// when it finds no sound card, so it is only asked where a card exists.
bool HasAlsaCard() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().starts_with("pcmC")) return true;
  return false;
}

// The drivers to try, in SDL's order: the player's choice alone when
// SDL_AUDIODRIVER names one; never the ones that make no sound.
std::vector<std::string> DriversToTry() {
  if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) return {chosen};
  const bool alsaCard = HasAlsaCard();
  std::vector<std::string> out;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    if (name == "dummy" || name == "disk") continue;
    if ((name == "alsa" || name == "sndio") && !alsaCard) continue;
    out.push_back(name);
  }
  return out;
}

}  // namespace

bool SdlAudioDevice::Open() {
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  for (const std::string& driver : DriversToTry()) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_) break;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!device_) {
    Log::Info("Audio: no sound device found; playing silently");
    return false;
  }
  rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Update(Engine& engine) {
  std::vector<Voice> next;
  // The listener is the main camera; with none, every source is heard in 2D.
  std::optional<AudioListenerPose> listener;
  if (const Camera* camera = Camera::main())
    listener = AudioListenerPose{camera->transform().position(), camera->transform().right()};
  for (AudioSource* s : engine.FindObjectsOfType<AudioSource>()) {
    if (!s->isPlaying() || !s->clip || s->mute || !s->enabled()) continue;
    const StereoGains gains = SourceGains(*s, listener ? &*listener : nullptr);
    Voice v;
    v.source = s->id();
    v.clip = s->clip;
    v.position = double(s->time);
    v.gainLeft = gains.left;
    v.gainRight = gains.right;
    v.loop = s->loop;
    next.push_back(std::move(v));
  }
  std::vector<Voice> old;
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : next)
      for (Voice& was : voices_)
        // Keep the mixer's own position (and stream) unless the engine's moved away from it (a seek).
        if (was.source == v.source && was.clip == v.clip && std::abs(was.position - v.position) < 0.2) {
          v.position = was.position;
          v.stream = std::move(was.stream);
          v.block = std::move(was.block);
          v.cursor = was.cursor;
          v.done = was.done;
        }
    old = std::move(voices_);
    voices_ = std::move(next);
  }
  // Streams are opened and let go of off the lock: the audio thread never waits for them.
  std::vector<Voice*> toOpen;
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
      if (v.clip->streamed() && !v.stream) toOpen.push_back(&v);
  }
  for (Voice* v : toOpen) {
    auto stream = AudioStream::Open(v->clip, v->position, v->loop);
    std::lock_guard lock(mutex_);
    v->stream = std::move(stream);
    v->block.clear();
    v->cursor = 0;
  }
  old.clear();
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
  static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

void SdlAudioDevice::Mix(float* out, int frames) {
  std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.clip->streamed())
      MixStream(v, out, frames);
    else
      MixMemory(v, out, frames);
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudioDevice::MixMemory(Voice& v, float* out, int frames) {
  const AudioClip& c = *v.clip;
  const int n = c.sampleFrames();
  if (n == 0) return;
  const double step = 1.0 / double(rate_);
  const float gain[2] = {v.gainLeft, v.gainRight};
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
      out[i * 2 + ch] += (a + (b - a) * t) * gain[ch];
    }
    v.position += step;
  }
}

void SdlAudioDevice::MixStream(Voice& v, float* out, int frames) {
  if (!v.stream || v.done) return;
  const AudioClip& c = *v.clip;
  const size_t channels = size_t(std::max(c.channels, 1));
  const double ratio = double(c.frequency) / double(rate_);
  const double length = double(c.length());
  const float gain[2] = {v.gainLeft, v.gainRight};
  constexpr size_t kRead = 2048;
  const double step = 1.0 / double(rate_);
  const bool loop = v.loop;
  size_t have = v.block.size() / channels;  // frames in the block
  double cursor = v.cursor, position = v.position;
  int i = 0;
  for (;;) {
    // Frames while k and k + 1 both lie in the block: no refill, no checks
    // but the one bound, the source's channels resolved once.
    const float* block = v.block.data();
    if (channels == 1) {
      for (; i < frames; ++i) {
        const size_t k = size_t(cursor);
        if (k + 1 >= have) break;
        const float t = float(cursor - double(k));
        const float a = block[k], s = a + (block[k + 1] - a) * t;
        out[i * 2] += s * gain[0];
        out[i * 2 + 1] += s * gain[1];
        cursor += ratio;
        position += step;
        if (loop && position >= length) position = std::fmod(position, length);
      }
    } else {
      for (; i < frames; ++i) {
        const size_t k = size_t(cursor);
        if (k + 1 >= have) break;
        const float t = float(cursor - double(k));
        const float* a = block + k * channels;
        const float* b = a + channels;
        out[i * 2] += (a[0] + (b[0] - a[0]) * t) * gain[0];
        out[i * 2 + 1] += (a[1] + (b[1] - a[1]) * t) * gain[1];
        cursor += ratio;
        position += step;
        if (loop && position >= length) position = std::fmod(position, length);
      }
    }
    if (i >= frames) break;
    // Frames k and k + 1 must be in the block; the stream hands them over in order.
    size_t k = size_t(cursor);
    bool held = false;
    while (k + 1 >= have) {
      if (k > 0) {  // what lies before frame k is heard already
        const size_t drop = std::min(k, have);
        v.block.erase(v.block.begin(), v.block.begin() + std::ptrdiff_t(drop * channels));
        have -= drop;
        cursor -= double(drop);
        k -= drop;
      }
      v.block.resize((have + kRead) * channels);
      const size_t got = v.stream->Read(v.block.data() + have * channels, kRead);
      have += got;
      v.block.resize(have * channels);
      if (got > 0) continue;
      const bool behind = !v.stream->ended();  // silence until the decoder catches up
      if (behind || k >= have) {
        v.done = !behind;  // or past the last frame
        v.cursor = cursor;
        v.position = position;
        return;
      }
      held = true;  // the last frame: held
      break;
    }
    if (!held) continue;
    const size_t k2 = std::min(k + 1, have - 1);
    const float t = float(cursor - double(k));
    const float* a = v.block.data() + k * channels;
    const float* b = v.block.data() + k2 * channels;
    for (size_t ch = 0; ch < 2; ++ch) {
      const size_t src = std::min(ch, channels - 1);
      out[i * 2 + int(ch)] += (a[src] + (b[src] - a[src]) * t) * gain[ch];
    }
    cursor += ratio;
    position += step;
    if (loop && position >= length) position = std::fmod(position, length);
    ++i;
  }
  v.cursor = cursor;
  v.position = position;
}

}  // namespace solvane
