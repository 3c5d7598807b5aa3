// The ambient effects: the sway stays around its start and off the depth
// axis, two sways differ, the walker's sprint and diagonal, the fire light's
// bounds, the drifts along the objects' own axes.

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/render/light.h"
#include "platform/scene/engine.h"
#include "scenes/ambient/camera_shake.h"
#include "scenes/ambient/character_control.h"
#include "scenes/ambient/drift.h"
#include "scenes/ambient/fire_light_control.h"
#include "scenes/ambient/noise.h"

namespace solvane::test {
namespace {

// Sixty of these frames make one second, so after 60 steps a drift has gone as far as its speed
// per second.
constexpr float kAmbientFrame = 1.0f / 60;

// Each update moves both coordinates by 2 * 0.05 = 0.1, hence 60 after 600 updates. The value may
// pass 1 slightly, which is why the bounds are 1.05.
TEST(Ambient, NoiseAdvancesBothCoordinatesBySpeedTimesFrameTimeAndStaysNearMinusOneToOne) {
  Random random(7);
  Noise noise(2.0f, random);
  EXPECT_GE(noise.seed.x, 0);
  EXPECT_LE(noise.seed.y, 1);
  // A copy, because Update advances the seed in place.
  const glm::vec2 start = noise.seed;
  float lo = 1, hi = -1;
  for (int i = 0; i < 600; ++i) {
    const float v = noise.Update(0.05f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_NEAR(noise.seed.x - start.x, 60, 1e-3);
  EXPECT_NEAR(noise.seed.y - start.y, 60, 1e-3);
  EXPECT_GE(lo, -1.05f);
  EXPECT_LE(hi, 1.05f);
  EXPECT_GT(hi - lo, 0.5f) << "it wanders";
}

TEST(Ambient, TheSwayKeepsItsDepthAndCentreAndTwoSwaysDiffer) {
  Engine engine;
  struct Case {
    float big, small;
  };
  std::vector<CameraShake*> shakes;
  // The first two sways have the same radii and the same start, so only their seeds can part them.
  // The third has no radius and must not move at all.
  for (const Case& c : {Case{3, 0.5f}, Case{3, 0.5f}, Case{0, 0}}) {
    SceneNode* n = engine.CreateNode("Rig");
    n->transform().SetPosition({1, 2, 3});
    auto* s = n->AddComponent<CameraShake>();
    s->bigRadius = c.big;
    s->smallRadius = c.small;
    shakes.push_back(s);
  }
  float apart = 0, reach = 0;
  for (int i = 0; i < 300; ++i) {
    engine.Step(kAmbientFrame);
    const glm::vec3 a = shakes[0]->transform().position(), b = shakes[1]->transform().position();
    EXPECT_FLOAT_EQ(a.z, 3);
    apart = std::max(apart, glm::length(a - b));
    reach = std::max(reach, glm::length(a - glm::vec3(1, 2, 3)));
    // Each of x and y can be off by both radii together, 3 + 0.5 = 3.5, so the farthest corner is
    // sqrt(2) * 3.5, about 4.95, from the start.
    EXPECT_LE(glm::length(glm::vec2(a - glm::vec3(1, 2, 3))), std::sqrt(2.0f) * 3.5f + 1e-3f);
    EXPECT_EQ(shakes[2]->transform().position(), glm::vec3(1, 2, 3));
  }
  EXPECT_GT(apart, 0.1f) << "each sway draws its own seeds";
  EXPECT_GT(reach, 0.1f);
  // Moved by other means, the sway puts it back around its start.
  shakes[0]->transform().SetPosition({50, 50, 3});
  // One step is enough, since the position is set from the remembered start and not added to the
  // current one. The limit of 5 lies just above the largest sway of 4.95.
  engine.Step(kAmbientFrame);
  EXPECT_LT(glm::length(shakes[0]->transform().position() - glm::vec3(1, 2, 3)), 5.0f);
  engine.Shutdown();
}

// A diagonal of (1, 1) has length 1.41 and is cut to 1, giving 6, or 8.4 with the sprint. Limiting
// after the sprint factor would cancel the sprint. An input of 0.5 stays as it is and gives 3, so
// short inputs are not stretched to full speed, and no input must give zero.
TEST(Ambient, TheWalkersDiagonalIsBroughtToLengthOneBeforeTheSprint) {
  const glm::vec3 right(1, 0, 0), forward(0, 0, 1);
  struct Case {
    float h, v;
    bool sprint;
    float speed;
  };
  for (const Case& c : {Case{1, 1, true, 6 * 1.4f}, Case{1, 1, false, 6}, Case{0.5f, 0, false, 3},
                        Case{0, -1, true, 6 * 1.4f}, Case{0, 0, true, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.h << "," << c.v << (c.sprint ? " sprint" : ""));
    EXPECT_NEAR(glm::length(WalkVelocity(right, forward, c.h, c.v, 6, c.sprint)), c.speed, 1e-4);
  }
  // A body turned so that its forward is world +x: the forward input has to follow the vectors
  // passed in, not the world's z axis.
  const glm::vec3 turned = WalkVelocity({0, 0, -1}, {1, 0, 0}, 0, 1, 6, false);
  EXPECT_NEAR(turned.x, 6, 1e-4) << "along the body's own forward";
}

TEST(Ambient, TheFireLightStaysWithinItsBoundsAndFlickers) {
  Engine engine;
  SceneNode* n = engine.CreateNode("Fire");
  auto* light = n->AddComponent<Light>();
  n->AddComponent<FireLightControl>();
  // Both start outside the allowed range on the far side, so the first frame replaces them and
  // they hold only intensities that were really seen.
  float lo = 10, hi = 0;
  for (int i = 0; i < 600; ++i) {
    engine.Step(kAmbientFrame);
    lo = std::min(lo, light->intensity);
    hi = std::max(hi, light->intensity);
  }
  EXPECT_GE(lo, 1.5f);
  EXPECT_LE(hi, 2.5f);
  EXPECT_GT(hi - lo, 0.1f);
  const float seed = n->GetComponent<FireLightControl>()->randomValue;
  EXPECT_GE(seed, 0);
  EXPECT_LE(seed, 65000);
  engine.Shutdown();
}

TEST(Ambient, DriftsMoveAndTurnAlongTheObjectsOwnAxes) {
  Engine engine;
  SceneNode* boat = engine.CreateNode("Boat");
  // A quarter turn about y takes the boat's own z axis to world +x, so a drift along world axes
  // would show up in z instead.
  boat->transform().SetLocalEulerAngles({0, 90, 0});
  auto* drift = boat->AddComponent<CameraControl>();
  drift->cameraMoveSpeed_z = 2;
  SceneNode* clouds = engine.CreateNode("Clouds");
  auto* cloudDrift = clouds->AddComponent<CloudsControl>();
  // The clouds are not turned, so their own axes match the world's and the two speeds can be read
  // directly from x and z.
  cloudDrift->cloudsMoveSpeed_x = 1;
  cloudDrift->cloudsMoveSpeed_z = -1;
  SceneNode* sun = engine.CreateNode("Sun");
  sun->AddComponent<SunControl>()->sunRotationSpeed_y = 10;
  for (int i = 0; i < 60; ++i) engine.Step(kAmbientFrame);
  const glm::vec3 b = boat->transform().position(), c = clouds->transform().position();
  EXPECT_NEAR(b.x, 2, 1e-3) << "its forward is world +x";
  EXPECT_NEAR(b.z, 0, 1e-3);
  EXPECT_NEAR(c.x, 1, 1e-3);
  EXPECT_NEAR(c.y, 0, 1e-6);
  EXPECT_NEAR(c.z, -1, 1e-3);
  EXPECT_NEAR(sun->transform().localEulerAngles().y, 10, 1e-2);
  engine.Shutdown();
}

}  // namespace
}  // namespace solvane::test
