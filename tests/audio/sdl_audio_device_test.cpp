/*
 * Checks what the mixer puts out for sources set up in an engine. A test changes a source, calls
 * Update so that the mixer takes in the change, then reads samples with Mix, which moves the
 * mixer's own position on by the frames mixed. Since the clip is a ramp over one second, an output
 * sample tells where playback stands.
 */
#include "frontend/audio/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

// The mixer reads from the engine's playback positions; no device is opened here.
class MixerTest : public ::testing::Test {
 protected:
  AudioSource* Source(float volume) {
    auto node = SceneNode::CreateDetached("Speaker");
    auto* s = node->AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    clip->frequency = 48000;
    for (int i = 0; i < 48000; ++i) clip->samples.push_back(float(i) / 48000.0f);  // a ramp: value = position
    s->clip = clip;
    s->playOnAwake = false;
    s->volume = volume;
    engine.Attach(std::move(node), scene);
    return s;
  }
  std::vector<float> Mix(int frames) {
    // Filled with 9 beforehand, outside the clip's range of 0 to 1, so a sample the mixer leaves
    // unwritten fails the checks.
    std::vector<float> out(size_t(frames) * 2, 9.0f);
    mixer.Mix(out.data(), frames);
    return out;
  }
  Engine engine;
  Scene& scene = engine.CreateScene("Mix", 0);
  SdlAudioDevice mixer;
};

TEST_F(MixerTest, MixesPlayingSourcesFromTheirPositionsAtTheirVolume) {
  AudioSource* a = Source(0.5f);
  AudioSource* silent = Source(1);
  a->Play();
  a->time = 0.25f;
  mixer.Update(engine);
  std::vector<float> out = Mix(4);
  ASSERT_EQ(mixer.sampleRate(), 48000);
  EXPECT_NEAR(out[0], 0.125f, 1e-4) << "ramp value 0.25 at half volume";
  EXPECT_FLOAT_EQ(out[0], out[1]) << "mono goes to both channels";
  // out[6] is the left channel of frame 3, three ramp steps of 1/48000 after out[0], halved by the
  // volume.
  EXPECT_NEAR(out[6] - out[0], 0.5f * 3 / 48000.0f, 1e-6) << "one clip sample per output frame";
  EXPECT_FALSE(silent->isPlaying());

  a->Pause();
  mixer.Update(engine);
  for (float v : Mix(8)) EXPECT_EQ(v, 0) << "a paused source is not heard";
}

TEST_F(MixerTest, FollowsASeekButNotTheFrameByFrameClock) {
  AudioSource* a = Source(1);
  a->Play();
  mixer.Update(engine);
  Mix(480);         // 10 ms heard
  a->time = 0.05f;  // within the drift allowance: the mixer keeps its own position
  mixer.Update(engine);
  EXPECT_NEAR(Mix(1)[0], 0.01f, 1e-4);
  a->time = 0.6f;  // a seek
  mixer.Update(engine);
  EXPECT_NEAR(Mix(1)[0], 0.6f, 1e-4);
}

}  // namespace
}  // namespace solvane
