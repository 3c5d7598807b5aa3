/*
 * Checks playback timing of AudioSource and the loading of AudioClip data. The source tests step
 * an engine by hand and compare the source's time with the frames stepped, so no real time passes.
 * The clip tests build sounds from generated tones, raw sample bytes and small files in the temp
 * folder, and expect a null clip and a logged error for input that is refused.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/wav_file.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  // The fields are set while the node is still detached, because attaching it is what wakes the
  // component and makes playOnAwake take effect. The scene owns the node afterwards, so the
  // returned pointer is valid only until that node is destroyed.
  AudioSource* Make(float seconds, bool playOnAwake = false, bool loop = false) {
    auto node = SceneNode::CreateDetached("Speaker");
    auto* s = node->AddComponent<AudioSource>();
    s->clip = AudioClip::Sine("tone", 440, seconds, 1000);
    s->playOnAwake = playOnAwake;
    s->loop = loop;
    engine.Attach(std::move(node), scene);
    return s;
  }
  void Frames(int n) {
    // A step of 0.1 is below the engine's longest step, so n frames advance the game by n tenths
    // of a second.
    for (int i = 0; i < n; ++i) engine.Step(0.1f);
  }
  Engine engine;
  // Must stay below engine, since members are initialised in order of declaration and this one
  // calls it.
  Scene& scene = engine.CreateScene("Audio", 0);
};

TEST_F(AudioSourceTest, PlaybackTimeRunsWithTheFramesAndPausesAndRewinds) {
  AudioSource* s = Make(10);
  Frames(3);
  EXPECT_FLOAT_EQ(s->time, 0) << "not playing: time stands";
  s->Play();
  Frames(5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time, 0.5f, 1e-4);
  s->Pause();
  Frames(5);
  EXPECT_NEAR(s->time, 0.5f, 1e-4);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  Frames(2);
  EXPECT_NEAR(s->time, 0.7f, 1e-4) << "Play resumes after a pause";
  s->time = 4;  // seek
  Frames(1);
  EXPECT_NEAR(s->time, 4.1f, 1e-4);
  // Unlike Pause, Stop rewinds, and the frames after it leave the time at zero.
  s->Stop();
  EXPECT_FLOAT_EQ(s->time, 0);
  Frames(2);
  EXPECT_FLOAT_EQ(s->time, 0);
}

// A frame longer than the engine's longest step counts as that step, for the
// game clock and the playback alike, so a run plays back the same however
// long its frames really took.
TEST_F(AudioSourceTest, PlaybackFollowsGameTimeThroughLongFrames) {
  AudioSource* s = Make(10);
  s->Play();
  // Only the difference from this start is compared, so time the clock has already counted does
  // not matter.
  const double start = engine.time().time;
  for (float frame : {0.1f, 2.0f, 0.25f, 1.0f}) engine.Step(frame);
  EXPECT_NEAR(s->time, engine.time().time - start, 1e-4);
  // The frames of 2.0 and 1.0 seconds each count as a third of a second: 0.1 + 0.333 + 0.25 +
  // 0.333 is about 1.017.
  EXPECT_NEAR(s->time, 0.1f + 1 / 3.0f + 0.25f + 1 / 3.0f, 1e-4);
}

TEST_F(AudioSourceTest, TheEndOfAClipStopsOrWraps) {
  AudioSource* once = Make(1);
  AudioSource* looped = Make(1, false, true);
  once->Play();
  looped->Play();
  // 1.3 seconds against clips of one second: the plain source ends and rewinds to 0, the looped
  // one wraps to 0.3.
  Frames(13);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_FLOAT_EQ(once->time, 0);
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time, 0.3f, 1e-3);
}

TEST_F(AudioSourceTest, PlayOnAwakeInactiveSourcesAndDestruction) {
  AudioSource* awake = Make(5, true);
  // No frame has been stepped yet: attaching the node was enough to start it.
  EXPECT_TRUE(awake->isPlaying());
  LogCapture log;
  awake->node().SetActive(false);
  EXPECT_FALSE(awake->isPlaying()) << "hiding the source stops it";
  awake->Play();
  EXPECT_FALSE(awake->isPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot play while disabled or inactive"));
  // Nothing calls Play() after this, so becoming active is what has to bring the sound back.
  awake->node().SetActive(true);
  EXPECT_TRUE(awake->isPlaying());
  AudioSource* other = Make(5);
  other->Play();
  // The pointer awake must not be used from here on.
  engine.Destroy(awake->node());
  Frames(3);  // the clock keeps going for the others after a playing source is gone
  EXPECT_NEAR(other->time, 0.3f, 1e-4);
  other->clip.reset();
  // Stopping first makes the next Play() a fresh start, which needs a clip and so gives the
  // warning.
  other->Stop();
  other->Play();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no clip to play"));
}

TEST(AudioClipTest, GeneratedAndNamedClips) {
  auto tone = AudioClip::Sine("a", 440, 2.5f, 8000);
  // 2.5 seconds at 8000 frames per second.
  EXPECT_EQ(tone->sampleFrames(), 20000);
  EXPECT_FLOAT_EQ(tone->length(), 2.5f);
  auto a = AudioClip::FromSource("tone:220:1.5");
  ASSERT_TRUE(a);
  // Compares the pointers, so it proves one shared object rather than two equal ones.
  EXPECT_EQ(a, AudioClip::FromSource("tone:220:1.5")) << "the same text shares one clip";
  EXPECT_NEAR(a->length(), 1.5f, 1e-3);
  LogCapture log;
  EXPECT_FALSE(AudioClip::FromSource("tone:abc"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad tone 'tone:abc'"));
  // Text without the "tone:" prefix is taken as a file path, which has to lie inside the assets
  // folder.
  EXPECT_FALSE(AudioClip::FromSource("/etc/passwd"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Sound '/etc/passwd' is not a path inside the assets folder"));
}

// Every stored format turns into the same floats: full scale, its negative
// bound, a half and silence, for each width (and two channels interleaved).
TEST(AudioClipTest, DecodesEveryStoredFormat) {
  const float half = 0.5f;
  uint8_t asFloat[8];
  const float floats[] = {half, -1.0f};
  std::memcpy(asFloat, floats, sizeof floats);
  // In WAV data 8-bit samples are unsigned with silence at 128, while wider integers are signed
  // and stored with the low byte first. That is why the first row looks unlike the others although
  // all rows stand for the same sound.
  struct Case {
    int bits;
    bool isFloat;
    std::vector<uint8_t> raw;  // two stereo frames: (half, -1), (0, -1)
  } cases[] = {
      {8, false, {192, 0, 128, 0}},
      {16, false, {0x00, 0x40, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80}},
      {24, false, {0, 0, 0x40, 0, 0, 0x80, 0, 0, 0, 0, 0, 0x80}},
      {32, false, {0, 0, 0, 0x40, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {32, true, {}},
  };
  // The float row is filled here from real float values. The index is fixed, so it has to change
  // if a row is added before it or the order changes.
  cases[4].raw.assign(asFloat, asFloat + 8);
  const float floatZero[] = {0.0f, -1.0f};
  cases[4].raw.insert(cases[4].raw.end(), reinterpret_cast<const uint8_t*>(floatZero),
                      reinterpret_cast<const uint8_t*>(floatZero) + 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits" << (c.isFloat ? " float" : ""));
    WavLayout layout;
    layout.channels = 2;
    layout.bitsPerSample = c.bits;
    layout.isFloat = c.isFloat;
    // 9 lies outside the range of decoded sound, so a slot that was not written fails the checks
    // below.
    float out[4] = {9, 9, 9, 9};
    // The count is in frames, not samples: two frames of two channels fill all four floats.
    AudioClip::DecodeFrames(layout, c.raw.data(), 2, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], -1.0f);
  }
}

TEST(AudioClipTest, LoadsPcmWavAndRefusesOtherFiles) {
  const std::string path = ::testing::TempDir() + "/solvane_clip.wav";
  const int16_t samples[] = {0, 16384, -16384, 32767, -32768, 0};  // 3 stereo frames
  {
    // The inner scope closes the stream before LoadWav opens the file; otherwise part of it might
    // still sit in the buffer.
    std::ofstream o(path, std::ios::binary);
    WriteWavHeader(o, 2, 22050, 3);
    o.write(reinterpret_cast<const char*>(samples), sizeof samples);
  }
  auto clip = AudioClip::LoadWav(path);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frequency, 22050);
  EXPECT_EQ(clip->sampleFrames(), 3);
  // Samples are scaled by 32768: 16384 gives 0.5, and -32768 gives exactly -1.
  EXPECT_FLOAT_EQ(clip->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples[4], -1.0f);
  {
    // Opening for output empties the file, so nothing of the valid sound is left for the loader to
    // find.
    std::ofstream o(path, std::ios::binary);
    o << "not a sound";
  }
  LogCapture log;
  EXPECT_FALSE(AudioClip::LoadWav(path));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a WAV file"));
  EXPECT_FALSE(AudioClip::LoadWav(path + ".missing"));
  // A FIFO at the sound's name is refused at once: opening it would wait for a writer.
  const std::string fifo = path + ".fifo";
  // mkfifo fails if the name already exists, as it would after an interrupted run.
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(AudioClip::LoadWav(fifo));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file but a FIFO"));
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace solvane
