// Streamed sound: what the sound device's thread pays to mix one second of a
// fifteen-minute track from its stream, against one second mixed from a clip
// decoded whole in memory; the wait for the decoder to refill that second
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

AudioSource* Speaker(Engine& engine, Scene& scene, std::shared_ptr<AudioClip> clip) {
  auto node = SceneNode::CreateDetached("Speaker");
  auto* s = node->AddComponent<AudioSource>();
  s->clip = std::move(clip);
  s->playOnAwake = false;
  engine.Attach(std::move(node), scene);
  s->Play();
  return s;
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
    Speaker(engine, scene, streamed);
    Speaker(other, otherScene, whole);
    streamMixer.Update(engine);
    memoryMixer.Update(other);
    const int second = streamMixer.sampleRate();
    std::vector<float> out(size_t(second) * 2);
    bench::Comparison cmp;
    size_t held = 0;
    double decoderWaitNs = 0;
    for (auto _ : state) {
      decoderWaitNs += bench::TimeNs([] { AudioStream::WaitDecoderIdle(); });
      cmp.Cost([&] { streamMixer.Mix(out.data(), second); });
      held = std::max(held, AudioStream::TotalBufferedBytes());
      cmp.Baseline([&] { memoryMixer.Mix(out.data(), second); });
      benchmark::DoNotOptimize(out.data());
    }
    cmp.Report(state, 4, "streamed_second", "in_memory_second");
    const double wholeBytes = double(streamed->sampleFrames()) * sizeof(float);
    state.counters["held_kb"] = double(held) / 1024;
    state.counters["whole_kb"] = wholeBytes / 1024;
    state.counters["decoder_wait_us"] = decoderWaitNs / double(state.iterations()) / 1000;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StreamedSecondOfSoundOverDecodedWhole)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
}  // namespace solvane
