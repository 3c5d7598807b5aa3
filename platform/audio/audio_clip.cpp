/*
 * Turns WAV files and generated sine tones into clips, either decoded to floats in memory or left
 * in the file for streaming. ReadWavLayout walks the file's chunks and checks the format; LoadWav
 * and OpenWavStream both start from its result, and DecodeFrames converts the stored samples.
 * FromSource sits on top: it picks tone, full load or stream from the source text and shares live
 * clips through a cache guarded by a mutex. The field codec at the end reads scene data through
 * it.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <glm/gtc/constants.hpp>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/stored_file.h"
#include "platform/scene/asset_ref.h"

namespace solvane {

namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters: 44 AC 00 00 gives 44100. The casts come before the shifts to keep a high top byte
// out of the sign bit of an int.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// Fills a local layout and moves it to `out` only at the end, so a failed read leaves the caller's
// value as it was.
bool AudioClip::ReadWavLayout(const std::string& path, WavLayout& out) {
  auto fail = [&](const char* why) {
    Log::Error("Cannot read sound '{}': {}", path, why);
    return false;
  };
  // Opening a FIFO would wait for a writer.
  if (const std::string notAFile = NotARegularFile(path); !notAFile.empty()) return fail(notAFile.c_str());
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("no such file");
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which would become a huge unsigned size without the clamp.
  const uint64_t fileSize = uint64_t(std::max<std::streamoff>(in.tellg(), 0));
  in.seekg(0);
  uint8_t head[12] = {};
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0;
  WavLayout layout;
  layout.path = path;
  uint64_t dataSize = 0;
  bool haveData = false;
  // Chunks may come in any order and unknown ones are skipped by their size. Each needs 8 bytes of
  // header to be looked at.
  for (uint64_t at = 12; at + 8 <= fileSize;) {
    uint8_t chunk[8];
    in.seekg(std::streamoff(at));
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
    uint64_t size = U32(chunk + 4);
    size = std::min(size, fileSize - at - 8);  // a truncated file keeps what it has
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      uint8_t body[26] = {};
      in.read(reinterpret_cast<char*>(body), std::streamsize(std::min<uint64_t>(size, 26)));
      format = U16(body);
      layout.channels = U16(body + 2);
      layout.frequency = int(U32(body + 4));
      layout.bitsPerSample = U16(body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(body + 24);  // extensible: the sub-format
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      layout.dataOffset = at + 8;
      dataSize = size;
      haveData = true;
    }
    // Chunks start at even offsets, so an odd size is followed by a pad byte: a 5-byte chunk at 12
    // puts the next one at 26.
    at += 8 + size + (size & 1);
  }
  // Without a usable format chunk, channels and frequency are still 0 and are caught here.
  if (!haveData || layout.channels <= 0 || layout.frequency <= 0) return fail("no format or data chunk");
  const int bits = layout.bitsPerSample;
  layout.isFloat = format == 3 && bits == 32;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !layout.isFloat)
    return fail("unsupported sample format");
  // The checks above make bytesPerFrame at least 1. A partial last frame is dropped: 1003 bytes of
  // 16-bit stereo, at 4 bytes a frame, give 250 frames.
  layout.frames = dataSize / layout.bytesPerFrame();
  out = std::move(layout);
  return true;
}

// `raw` must hold frames * bytesPerFrame() bytes and `out` frames * channels floats. Integer
// samples are divided by half their range, so the lowest value becomes exactly -1.
void AudioClip::DecodeFrames(const WavLayout& layout, const uint8_t* raw, size_t frames, float* out) {
  const size_t bytes = size_t(layout.bitsPerSample / 8);
  const size_t count = frames * size_t(layout.channels);
  // One loop per format, so each is a plain run over the samples.
  if (layout.isFloat) {
    std::memcpy(out, raw, count * sizeof(float));
  } else if (bytes == 1) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992.
    for (size_t i = 0; i < count; ++i) out[i] = (float(raw[i]) - 128.0f) / 128.0f;
  } else if (bytes == 2) {
    for (size_t i = 0; i < count; ++i) out[i] = float(int16_t(U16(raw + 2 * i))) / 32768.0f;
  } else if (bytes == 3) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* s = raw + 3 * i;
      // The three bytes go to the top of a 32-bit word, and the signed shift back down extends the
      // sign: FF FF FF becomes -1, not 16777215.
      out[i] =
          float(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8) / 8388608.0f;
    }
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = float(double(int32_t(U32(raw + 4 * i))) / 2147483648.0);
  }
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  WavLayout layout;
  if (!ReadWavLayout(path, layout)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> raw(size_t(layout.frames) * layout.bytesPerFrame());
  in.seekg(std::streamoff(layout.dataOffset));
  in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
  // Also catches a file that no longer opens or has become shorter since its layout was read.
  if (!in) {
    Log::Error("Cannot read sound '{}': {}", path, "read failed");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = path;
  clip->channels = layout.channels;
  clip->frequency = layout.frequency;
  clip->samples.resize(size_t(layout.frames) * size_t(layout.channels));
  DecodeFrames(layout, raw.data(), size_t(layout.frames), clip->samples.data());
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::OpenWavStream(const std::string& path) {
  WavLayout layout;
  if (!ReadWavLayout(path, layout)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = path;
  clip->channels = layout.channels;
  clip->frequency = layout.frequency;
  if (layout.frames == 0) return clip;  // nothing to stream: an empty in-memory clip
  // A count above zero is what makes streamed() true; samples stays empty.
  clip->streamedFrames_ = layout.frames;
  clip->layout_ = std::move(layout);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Sine(std::string name, float hertz, float seconds, int frequency,
                                           float amplitude) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->frequency = std::max(frequency, 1);
  clip->channels = 1;
  // A negative length gives an empty clip; half a second at 44100 gives 22050 samples.
  const size_t n = size_t(std::max(0.0f, seconds) * float(clip->frequency));
  clip->samples.resize(n);
  for (size_t i = 0; i < n; ++i)
    clip->samples[i] =
        amplitude * std::sin(glm::two_pi<float>() * hertz * float(double(i) / clip->frequency));
  return clip;
}

// The lock is held through loading, so two threads asking for the same source load it once and
// share the clip.
std::shared_ptr<AudioClip> AudioClip::FromSource(const std::string& source) {
  static std::mutex mutex;
  // Weak entries let a clip go with its last user; a later request then loads it again.
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  std::lock_guard lock(mutex);
  if (auto hit = cache[source].lock()) return hit;
  std::shared_ptr<AudioClip> clip;
  float hertz = 0, seconds = 0;
  char tail = 0;
  if (source.rfind("tone:", 0) == 0) {
    // The extra %c detects trailing text: "tone:440:0.5" matches two items, "tone:440:0.5s" three,
    // and is refused.
    if (std::sscanf(source.c_str() + 5, "%f:%f%c", &hertz, &seconds, &tail) == 2 && hertz > 0 && seconds > 0)
      clip = Sine(source, hertz, seconds);
    else
      Log::Error("Bad tone '{}': expected tone:HERTZ:SECONDS", source);
  } else if (IsSafeAssetPath(source)) {
    const std::string path = AssetRef(AssetKind::Audio, source).FullPath();
    WavLayout layout;
    // The limit applies to the decoded size, not the file's. Stereo takes 8 bytes a frame as
    // floats, so 4 MiB is 524288 frames, about 11.9 seconds at 44100.
    if (ReadWavLayout(path, layout))
      clip = layout.frames * size_t(layout.channels) * sizeof(float) > kStreamAboveBytes ? OpenWavStream(path)
                                                                                         : LoadWav(path);
  } else {
    Log::Error("Sound '{}' is not a path inside the assets folder", source);
  }
  if (clip) {
    // Replaces the full path set by the loaders, so that the codec's Write gives back the text the
    // scene used.
    clip->name = source;
    cache[source] = clip;
  }
  return clip;
}

bool FieldCodec<std::shared_ptr<AudioClip>>::Read(const Json& j, std::shared_ptr<AudioClip>& out,
                                                  FieldContext& ctx) {
  // Cleared first, so a failed read leaves no clip from before. A JSON null is valid and means no
  // sound.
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
