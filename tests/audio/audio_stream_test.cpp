#include "platform/audio/audio_stream.h"
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "frontend/audio/sdl_audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {


// A saw of period 997 frames: any frame out of place shows.
int16_t Saw(uint64_t i) { return int16_t((int(i % 997) - 498) * 64); }
float SawValue(uint64_t i) { return float(Saw(i)) / 32768.0f; }

class StreamedClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = AssetsRoot();
    dir_ = ::testing::TempDir() + "/solvane_stream_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir_);
    SetAssetsRoot(dir_);
  }
  void TearDown() override {
    SetAssetsRoot(previousRoot_);
    std::filesystem::remove_all(dir_);
  }
  std::shared_ptr<AudioClip> Track(const std::string& name, int rate, double seconds,
                                   const std::function<int16_t(uint64_t)>& sample = Saw) {
    WriteMonoWav(dir_ + "/" + name, rate, uint64_t(seconds * rate), sample);
    return AudioClip::FromSource(name);
  }
  std::string dir_;
  std::string previousRoot_;
};

TEST_F(StreamedClipTest, ALongTrackIsStreamedAndAShortOneDecoded) {
  auto longTrack = Track("long.wav", 8000, 15 * 60);
  ASSERT_TRUE(longTrack);
  EXPECT_TRUE(longTrack->streamed());
  EXPECT_TRUE(longTrack->samples.empty()) << "not decoded whole when it is opened";
  EXPECT_FLOAT_EQ(longTrack->length(), 900);
  EXPECT_EQ(longTrack->sampleFrames(), 8000 * 900);
  auto shortClip = Track("short.wav", 8000, 2);
  ASSERT_TRUE(shortClip);
  EXPECT_FALSE(shortClip->streamed());
  ASSERT_EQ(shortClip->samples.size(), 16000u);
  EXPECT_FLOAT_EQ(shortClip->samples[1234], SawValue(1234));
}

// Fifteen minutes decoded whole would be 28.8 MB here (317 MB in stereo at
// 44.1 kHz); played through, the stream holds the same few kilobytes from the
// first frame to the last, and every frame comes out in its place.
TEST_F(StreamedClipTest, PlayingAFifteenMinuteTrackThroughKeepsTheBufferedBytesFlat) {
  auto clip = Track("long.wav", 8000, 15 * 60);
  ASSERT_TRUE(clip && clip->streamed());
  const size_t before = AudioStream::TotalBufferedBytes();
  auto stream = AudioStream::Open(clip, 0, false);
  ASSERT_TRUE(stream);
  AudioStream::WaitDecoderIdle();
  const size_t held = stream->bufferedBytes();
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, size_t(128) << 10);
  size_t most = 0;
  uint64_t frame = 0;
  std::vector<float> out(3000);
  int misplaced = 0;
  while (!stream->ended()) {
    AudioStream::WaitDecoderIdle();
    const size_t got = stream->Read(out.data(), out.size());
    for (size_t i = 0; i < got; ++i, ++frame)
      if (out[i] != SawValue(frame)) ++misplaced;
    most = std::max(most, AudioStream::TotalBufferedBytes() - before);
    ASSERT_TRUE(got > 0 || stream->ended()) << "the decoder stopped at frame " << frame;
  }
  EXPECT_EQ(frame, uint64_t(clip->sampleFrames()));
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(most, held) << "the buffers never grow while the track plays";
  stream.reset();
  EXPECT_EQ(AudioStream::TotalBufferedBytes(), before) << "a released stream gives its buffers back";
}

TEST_F(StreamedClipTest, SeeksLoopsAndAFileThatGoesAway) {
  auto clip = Track("seek.wav", 8000, 150);
  ASSERT_TRUE(clip && clip->streamed());
  std::vector<float> out(100);
  struct Case {
    double start;
    bool loop;
    uint64_t firstFrame;
  };
  for (const Case& c : {Case{30, false, 240000}, Case{149.999, true, 1199992}, Case{175, true, 0},
                        Case{175, false, 1200000}}) {
    auto stream = AudioStream::Open(clip, c.start, c.loop);
    AudioStream::WaitDecoderIdle();
    EXPECT_EQ(stream->nextFrame(), c.firstFrame) << "from " << c.start;
    const size_t got = stream->Read(out.data(), out.size());
    if (c.firstFrame == 1200000) {
      EXPECT_EQ(got, 0u);
      EXPECT_TRUE(stream->ended()) << "a seek past the end of a clip that does not loop";
      continue;
    }
    ASSERT_EQ(got, out.size()) << "from " << c.start;
    for (size_t i = 0; i < got; ++i)
      ASSERT_EQ(out[i], SawValue((c.firstFrame + i) % 1200000)) << "from " << c.start << ", frame " << i;
  }
  auto stream = AudioStream::Open(clip, 10, false);
  AudioStream::WaitDecoderIdle();
  stream->Seek(40);  // drops what was decoded from 10 s
  AudioStream::WaitDecoderIdle();
  ASSERT_EQ(stream->Read(out.data(), 1), 1u);
  EXPECT_EQ(out[0], SawValue(320000));

  std::filesystem::remove(dir_ + "/seek.wav");
  LogCapture log;
  auto orphan = AudioStream::Open(clip, 0, false);
  AudioStream::WaitDecoderIdle();
  EXPECT_EQ(orphan->Read(out.data(), out.size()), 0u);
  EXPECT_TRUE(orphan->ended());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot stream sound"));
}

// A source of `clip` that waits for Play, in a scene of its own.
AudioSource* Speaker(Engine& engine, std::shared_ptr<AudioClip> clip) {
  Scene& scene = engine.CreateScene("Mix", 0);
  auto node = SceneNode::CreateDetached("Speaker");
  auto* source = node->AddComponent<AudioSource>();
  source->clip = std::move(clip);
  source->playOnAwake = false;
  engine.Attach(std::move(node), scene);
  return source;
}

// The mixer plays a streamed source from its position, follows a seek, and
// opens no stream for a clip in memory.
TEST_F(StreamedClipTest, TheMixerPlaysAStreamedSourceAndFollowsASeek) {
  // 48 kHz as the mixer: one clip frame per output frame.
  auto clip = Track("mix.wav", 48000, 50);
  ASSERT_TRUE(clip && clip->streamed());
  Engine engine;
  AudioSource* source = Speaker(engine, clip);
  SdlAudioDevice mixer;
  const size_t before = AudioStream::TotalBufferedBytes();
  source->Play();
  source->time = 2;
  mixer.Update(engine);
  EXPECT_GT(AudioStream::TotalBufferedBytes(), before) << "a stream opened for the playing source";
  std::vector<float> out(2 * 1000);
  uint64_t frame = 96000;
  int misplaced = 0;
  for (int block = 0; block < 200; ++block) {  // four seconds, longer than the ring
    AudioStream::WaitDecoderIdle();
    mixer.Mix(out.data(), 1000);
    for (int i = 0; i < 1000; ++i, ++frame)
      if (std::abs(out[size_t(i) * 2] - SawValue(frame)) > 1e-6f ||
          out[size_t(i) * 2 + 1] != out[size_t(i) * 2])
        ++misplaced;
  }
  EXPECT_EQ(misplaced, 0);
  source->time = 30;  // a seek
  mixer.Update(engine);
  AudioStream::WaitDecoderIdle();
  mixer.Mix(out.data(), 1000);
  EXPECT_NEAR(out[0], SawValue(30 * 48000), 1e-6f);
  source->Stop();
  mixer.Update(engine);
  EXPECT_EQ(AudioStream::TotalBufferedBytes(), before) << "a stopped source lets its stream go";
}

// The same file, streamed or decoded whole, must sound the same through the
// mixer at a rate it resamples from: mono and stereo (the channels kept
// apart), across the stream's blocks and ring, up to the clip's last frame.
TEST_F(StreamedClipTest, AStreamedClipSoundsAsTheSameClipDecodedWhole) {
  struct Case {
    int channels;
    int rate;
  } cases[] = {{1, 22050}, {2, 22050}, {2, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
    const std::string path = dir_ + "/same.wav";
    const uint64_t frames = uint64_t(c.rate) * 5 / 2;
    {
      std::ofstream file(path, std::ios::binary);
      WriteWavHeader(file, c.channels, c.rate, frames);
      for (uint64_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < c.channels; ++ch) {
          const int16_t v = ch == 0 ? Saw(i) : int16_t(-Saw(i * 3));
          file.put(char(uint16_t(v) & 0xFF)).put(char(uint16_t(v) >> 8));
        }
    }
    auto streamed = AudioClip::OpenWavStream(path);
    auto whole = AudioClip::LoadWav(path);
    ASSERT_TRUE(streamed && streamed->streamed() && whole && !whole->streamed());
    Engine streamEngine, wholeEngine;
    Speaker(streamEngine, streamed)->Play();
    Speaker(wholeEngine, whole)->Play();
    SdlAudioDevice streamMixer, wholeMixer;
    streamMixer.Update(streamEngine);
    wholeMixer.Update(wholeEngine);
    // All but the last few frames, where the two may end a frame apart.
    const int mixed = int(double(frames) / c.rate * streamMixer.sampleRate()) - 8;
    std::vector<float> a(2 * 1024), b(2 * 1024);
    int differ = 0, silent = 0;
    for (int at = 0; at < mixed; at += 1024) {
      const int n = std::min(1024, mixed - at);
      AudioStream::WaitDecoderIdle();
      streamMixer.Mix(a.data(), n);
      wholeMixer.Mix(b.data(), n);
      for (int i = 0; i < 2 * n; ++i) {
        if (std::abs(a[size_t(i)] - b[size_t(i)]) > 1e-4f) ++differ;
        if (b[size_t(i)] == 0) ++silent;
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_LT(silent, mixed / 50) << "the clip was heard";
  }
}

// The sound device mixes on a thread of its own while the main thread plays,
// seeks and stops: under ThreadSanitizer (CI) any unguarded touch of a voice,
// a stream or the decoder's buffers from both sides is reported here.
TEST_F(StreamedClipTest, TheMixerThreadRunsAlongsideSeeksAndStops) {
  auto clip = Track("race.wav", 48000, 50);
  ASSERT_TRUE(clip && clip->streamed());
  Engine engine;
  AudioSource* source = Speaker(engine, clip);
  source->loop = true;
  SdlAudioDevice mixer;
  const size_t before = AudioStream::TotalBufferedBytes();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread device([&] {
    std::vector<float> out(2 * 256);
    while (!stop) {
      mixer.Mix(out.data(), 256);
      ++blocks;
    }
  });
  for (int round = 0; round < 200; ++round) {
    if (round % 50 == 0) source->Play();
    if (round % 7 == 0) source->time = float(round % 45);  // a seek
    if (round % 50 == 40) source->Stop();
    engine.Step(1.0f / 60);
    mixer.Update(engine);
  }
  while (blocks < 50) std::this_thread::yield();
  stop = true;
  device.join();
  source->Stop();
  mixer.Update(engine);
  AudioStream::WaitDecoderIdle();
  EXPECT_EQ(AudioStream::TotalBufferedBytes(), before) << "every stream let go";
}

}  // namespace
}  // namespace solvane
