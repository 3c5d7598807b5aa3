// Streamed sound: what the sound device's thread pays to mix one second of a
// fifteen-minute track from its stream, against one second mixed from a clip
// decoded whole in memory (both in the device's callbacks, both checked to
// sound throughout the second); the wait for the decoder to refill that second
// (wall time on another thread, so it moves with the machine's load); and the
// bytes the stream holds against the bytes the whole track would take decoded.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "frontend/audio/sdl_audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/wav_file.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV at 22,050 frames a second, as the meditation track is.
void WriteTrack(const fs::path& path, double seconds) {
  const int rate = 22050;
  WriteMonoWav(path.string(), rate, uint64_t(seconds * rate),
               [](uint64_t i) { return int16_t(8000 * std::sin(0.05 * double(i))); });
}

AudioSource* Speaker(Engine& engine, Scene& scene, std::shared_ptr<AudioClip> clip, bool loop) {
  auto node = SceneNode::CreateDetached("Speaker");
  auto* s = node->AddComponent<AudioSource>();
  s->clip = std::move(clip);
  s->playOnAwake = false;
  s->loop = loop;
  engine.Attach(std::move(node), scene);
  s->Play();
  return s;
}

// Whether every stretch of the mix carries the tone (a period is 126 frames
// of the track, under 300 of the mix): a side that mixed less than the whole
// second, or nothing, leaves a silent stretch.
bool SoundsThroughout(const std::vector<float>& out) {
  constexpr size_t kStretch = 2 * 512;
  for (size_t at = 0; at + kStretch <= out.size(); at += kStretch) {
    float peak = 0;
    for (size_t i = at; i < at + kStretch; ++i) peak = std::max(peak, std::abs(out[i]));
    if (peak < 0.1f) return false;
  }
  return true;
}

void BM_StreamedSecondOfSoundOverDecodedWhole(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("solvane-audio-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteTrack(dir / "long.wav", 15 * 60);
  WriteTrack(dir / "short.wav", 60);
  {
    auto streamed = AudioClip::OpenWavStream((dir / "long.wav").string());
    auto whole = AudioClip::LoadWav((dir / "short.wav").string());
    Engine engine;
    Scene& scene = engine.CreateScene("Bench", 0);
    SdlAudioDevice streamMixer, memoryMixer;
    Engine other;
    Scene& otherScene = other.CreateScene("Bench", 0);
    // The minute decoded whole loops, so it too mixes a full second of sound
    // on every run; the fifteen minutes outlast the runs.
    Speaker(engine, scene, streamed, false);
    Speaker(other, otherScene, whole, true);
    streamMixer.Update(engine);
    memoryMixer.Update(other);
    const int second = streamMixer.sampleRate();
    std::vector<float> out(size_t(second) * 2);
    bench::Comparison cmp;
    size_t held = 0;
    double decoderWaitNs = 0;
    std::string silent;
    // The second is mixed as the device asks for it, a callback of 1,024
    // frames at a time; between two callbacks the decoder has the callback's
    // length of real time to refill, here waited for outside the timing.
    constexpr int kCallback = 1024;
    for (auto _ : state) {
      for (int at = 0; at < second; at += kCallback) {
        const int n = std::min(kCallback, second - at);
        decoderWaitNs += bench::TimeNs([] { AudioStream::WaitDecoderIdle(); });
        cmp.AddCost(bench::TimeNs([&] { streamMixer.Mix(out.data() + size_t(at) * 2, n); }), 0);
        held = std::max(held, AudioStream::TotalBufferedBytes());
      }
      cmp.AddCost(0, 1);
      if (silent.empty() && !SoundsThroughout(out)) silent = "the streamed second";
      for (int at = 0; at < second; at += kCallback) {
        const int n = std::min(kCallback, second - at);
        cmp.AddBaseline(bench::TimeNs([&] { memoryMixer.Mix(out.data() + size_t(at) * 2, n); }), 0);
      }
      cmp.AddBaseline(0, 1);
      if (silent.empty() && !SoundsThroughout(out)) silent = "the in-memory second";
      benchmark::DoNotOptimize(out.data());
    }
    if (!silent.empty()) {
      state.SkipWithError((silent + " fell silent: the two sides did not mix the same work").c_str());
    } else {
      cmp.Report(state, 4, "streamed_second", "in_memory_second");
      const double wholeBytes = double(streamed->sampleFrames()) * sizeof(float);
      state.counters["held_kb"] = double(held) / 1024;
      state.counters["whole_kb"] = wholeBytes / 1024;
      state.counters["decoder_wait_us"] = decoderWaitNs / double(state.iterations()) / 1000;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StreamedSecondOfSoundOverDecodedWhole)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
}  // namespace solvane
