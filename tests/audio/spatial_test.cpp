/*
 * Checks how a source's place relative to the listener turns into left and right gains, first on
 * the gain function alone and then through the mixer. The function takes the listener's position
 * and right-hand direction, the source's position, and the blend with its near and far distances.
 * The last test builds a scene with a tagged camera and calls Update after turning it, before
 * mixing again.
 */
#include "platform/audio/spatial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/audio/sdl_audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"

namespace solvane {
namespace {

// One row of the table: a source position with its settings, and the gain expected on each side.
struct GainCase {
  const char* what;
  glm::vec3 source;
  SpatialSettings settings;
  float left, right;
};

// The listener at the origin facing +z, its right +x (min 1, max 20 unless said).
TEST(SpatialGainsTest, AttenuationAndPanningRules) {
  // The pose holds a position and the direction of the listener's right, with no forward vector,
  // so ahead and behind give equal gains.
  const AudioListenerPose listener{{0, 0, 0}, {1, 0, 0}};
  const SpatialSettings s3d{1, 1, 20};
  const float h = 0.70710678f;  // cos 45 degrees
  const std::vector<GainCase> cases = {
      {"ahead, inside the near distance", {0, 0, 0.5f}, s3d, 1, 1},
      {"ahead at the near distance", {0, 0, 1}, s3d, 1, 1},
      {"ahead at twice the near distance: half", {0, 0, 2}, s3d, 0.5f, 0.5f},
      {"ahead at twice a near distance of 2", {0, 0, 4}, {1, 2, 20}, 0.5f, 0.5f},
      {"beyond the far distance: held at its value there", {0, 0, 100}, s3d, 0.05f, 0.05f},
      {"behind: both channels", {0, 0, -2}, s3d, 0.5f, 0.5f},
      {"hard right: the left channel silent", {3, 0, 0}, s3d, 0, 1.0f / 3},
      {"hard left: the right channel silent", {-1, 0, 0}, s3d, 1, 0},
      {"half right (45 degrees): the far channel at cos(pi/2 cos 45)",
       {1, 0, 1},
       s3d,
       std::cos(h * 1.5707963f) * h,
       h},
      {"straight above: no side", {0, 4, 0}, s3d, 0.25f, 0.25f},
      {"at the listener: no side, full gain", {0, 0, 0}, s3d, 1, 1},
      {"2D (blend 0): whole anywhere", {5, 0, 0}, {0, 1, 20}, 1, 1},
      {"half 3D, hard right at 2: halfway between", {2, 0, 0}, {0.5f, 1, 20}, 0.5f, 0.75f},
  };
  // The blend mixes each gain with 1: hard right at distance 2 gives 0 and 0.5 in full 3D, so a
  // blend of 0.5 gives 0.5 and 0.75.
  for (const GainCase& c : cases) {
    const StereoGains g = SpatialGains(listener, c.source, c.settings);
    EXPECT_NEAR(g.left, c.left, 1e-5f) << c.what;
    EXPECT_NEAR(g.right, c.right, 1e-5f) << c.what;
  }
}

TEST(SpatialGainsTest, TheSidesFollowTheListenersTurn) {
  // Turned to face -z, the listener's right is -x: a source at +x is on its left.
  const AudioListenerPose turned{{10, 0, 0}, {-1, 0, 0}};
  const StereoGains g = SpatialGains(turned, {12, 0, 0}, {1, 1, 20});
  // The source is 12 - 10 = 2 away, so a near distance of 1 gives 1/2, all of it on the left.
  EXPECT_NEAR(g.left, 0.5f, 1e-5f);
  EXPECT_NEAR(g.right, 0, 1e-5f);
}

// End to end: the mixer hears a 3D source from the main camera, at its volume.
TEST(SpatialGainsTest, TheMixerHearsA3DSourceFromTheMainCamera) {
  Engine engine;
  Scene& scene = engine.CreateScene("Room", 0);
  auto cam = SceneNode::CreateDetached("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  cam->transform().SetPosition({0, 1, 0});
  SceneNode* camera = engine.Attach(std::move(cam), scene);
  auto node = SceneNode::CreateDetached("Brook");
  auto* source = node->AddComponent<AudioSource>();
  auto clip = std::make_shared<AudioClip>();
  clip->frequency = 48000;
  // A constant clip keeps the result independent of the playback position, which the first Mix
  // moves on.
  clip->samples.assign(48000, 0.8f);
  source->clip = clip;
  source->playOnAwake = false;
  source->volume = 0.5f;
  source->spatialBlend = 1;
  source->minDistance = 1;
  node->transform().SetPosition({2, 1, 0});  // two to the camera's right
  engine.Attach(std::move(node), scene);
  source->Play();
  SdlAudioDevice mixer;
  std::vector<float> out(2);
  mixer.Update(engine);
  mixer.Mix(out.data(), 1);
  EXPECT_NEAR(out[0], 0, 1e-6f);
  // Clip value 0.8, volume 0.5 and distance gain 1/2 multiply to 0.2.
  EXPECT_NEAR(out[1], 0.8f * 0.5f * 0.5f, 1e-6f);
  camera->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  mixer.Update(engine);
  mixer.Mix(out.data(), 1);
  EXPECT_NEAR(out[0], 0.2f, 1e-6f) << "turned round, the source is on the left";
  EXPECT_NEAR(out[1], 0, 1e-6f);
}

}  // namespace
}  // namespace solvane
