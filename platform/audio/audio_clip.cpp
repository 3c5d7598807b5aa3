#include "platform/audio/audio_clip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <glm/gtc/constants.hpp>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/scene/asset_ref.h"

namespace solvane {

namespace {

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fail = [&](const char* why) {
    Log::Error("Cannot read sound '{}': {}", path, why);
    return std::shared_ptr<AudioClip>();
  };
  if (!in.good() && data.empty()) return fail("no such file");
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
      std::memcmp(data.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* pcm = nullptr;
  size_t pcmSize = 0;
  for (size_t at = 12; at + 8 <= data.size();) {
    uint32_t size = U32(data.data() + at + 4);
    const uint8_t* body = data.data() + at + 8;
    size_t avail = data.size() - at - 8;
    if (size > avail) size = uint32_t(avail);  // a truncated file keeps what it has
    if (std::memcmp(data.data() + at, "fmt ", 4) == 0 && size >= 16) {
      format = U16(body);
      channels = U16(body + 2);
      rate = int(U32(body + 4));
      bits = U16(body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(body + 24);  // extensible: the sub-format
    } else if (std::memcmp(data.data() + at, "data", 4) == 0) {
      pcm = body;
      pcmSize = size;
    }
    at += 8 + size + (size & 1);
  }
  if (!pcm || channels <= 0 || rate <= 0) return fail("no format or data chunk");
  const bool isFloat = format == 3 && bits == 32;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat)
    return fail("unsupported sample format");
  auto clip = std::make_shared<AudioClip>();
  clip->name = path;
  clip->channels = channels;
  clip->frequency = rate;
  const size_t bytes = size_t(bits / 8);
  const size_t count = pcmSize / bytes / size_t(channels) * size_t(channels);
  clip->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = pcm + i * bytes;
    float v = 0;
    if (isFloat)
      std::memcpy(&v, s, 4);
    else if (bits == 8)
      v = (float(s[0]) - 128.0f) / 128.0f;
    else if (bits == 16)
      v = float(int16_t(U16(s))) / 32768.0f;
    else if (bits == 24)
      v = float(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8) / 8388608.0f;
    else
      v = float(double(int32_t(U32(s))) / 2147483648.0);
    clip->samples[i] = v;
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Sine(std::string name, float hertz, float seconds, int frequency,
                                           float amplitude) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->frequency = std::max(frequency, 1);
  clip->channels = 1;
  const size_t n = size_t(std::max(0.0f, seconds) * float(clip->frequency));
  clip->samples.resize(n);
  for (size_t i = 0; i < n; ++i)
    clip->samples[i] =
        amplitude * std::sin(glm::two_pi<float>() * hertz * float(double(i) / clip->frequency));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSource(const std::string& source) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  std::lock_guard lock(mutex);
  if (auto hit = cache[source].lock()) return hit;
  std::shared_ptr<AudioClip> clip;
  float hertz = 0, seconds = 0;
  char tail = 0;
  if (source.rfind("tone:", 0) == 0) {
    if (std::sscanf(source.c_str() + 5, "%f:%f%c", &hertz, &seconds, &tail) == 2 && hertz > 0 && seconds > 0)
      clip = Sine(source, hertz, seconds);
    else
      Log::Error("Bad tone '{}': expected tone:HERTZ:SECONDS", source);
  } else if (IsSafeAssetPath(source)) {
    clip = LoadWav(AssetRef(AssetKind::Audio, source).FullPath());
  } else {
    Log::Error("Sound '{}' is not a path inside the assets folder", source);
  }
  if (clip) {
    clip->name = source;
    cache[source] = clip;
  }
  return clip;
}

bool FieldCodec<std::shared_ptr<AudioClip>>::Read(const Json& j, std::shared_ptr<AudioClip>& out,
                                                  FieldContext& ctx) {
  out.reset();
  if (j.is_null()) return true;
  if (!j.is_string()) {
    ctx.Error("expected a sound: a WAV path or tone:HERTZ:SECONDS");
    return false;
  }
  out = AudioClip::FromSource(j.get<std::string>());
  if (!out) {
    ctx.Error("cannot load sound '" + j.get<std::string>() + "'");
    return false;
  }
  return true;
}

}  // namespace solvane
