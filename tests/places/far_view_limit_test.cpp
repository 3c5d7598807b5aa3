// The adaptive view distance: which table entry a frame rate picks, the cap,
// the approach in fractional steps, and the shadow and fog thresholds, driven
// through the engine's frames at fixed frame rates.

#include "vr/far_view_limit.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/terrain.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"

namespace solvane::test {
namespace {

// Builds a camera with the limiter, a sun and a terrain, with small tables whose results can be
// worked out by hand. Tests either call the limiter's operations directly with a chosen frame rate
// or run frames through RunAt.
class FarView : public ::testing::Test {
 protected:
  FarView() {
    Log::SetStderrEnabled(false);
    // The render settings are shared by the whole process, so they are reset here and again at the
    // end; otherwise fog switched on by one test would reach the next.
    RenderSettings::Reset();
    SceneNode* cam = engine.CreateNode("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    limit = cam->AddComponent<FarViewLimit>();
    // The four tables are read by the same index: the frame rate picks a position here, and the
    // other tables give their values at that position.
    limit->FramerateLevels = {20, 30, 45, 60};
    limit->DistanceLevels = {100, 200, 400, 800};
    limit->DetailDensityLevels = {0.25f, 0.5f, 0.75f, 1};
    limit->DetailDistanceLevels = {20, 40, 60, 80};
    // The shadow levels are positions in FramerateLevels, not frame rates: 1 means 30 and 3 means
    // 60.
    limit->TurnOnHardShadowLevel = 1;
    limit->TurnOnSoftShadowLevel = 3;
    // Without stepping the distance jumps straight to its table entry, so one update shows the
    // result. Tests of the gradual approach switch it on again.
    limit->stepChangeDistance = false;
    SceneNode* sunNode = engine.CreateNode("Sun");
    sunNode->SetTag("Sun");
    sun = sunNode->AddComponent<Light>();
    terrain = engine.CreateNode("Terrain")->AddComponent<Terrain>();
    // The look-ups of its start, for the tests that call its operations directly.
    limit->Start();
  }
  ~FarView() override {
    RenderSettings::Reset();
    Log::SetStderrEnabled(true);
  }
  // Frames at a steady rate, so the average is that rate.
  void RunAt(float fps, int frames) {
    for (int i = 0; i < frames; ++i) engine.Step(1.0f / fps);
  }

  // The engine creates the nodes and components that the pointers below refer to, so they are
  // valid only as long as it lives.
  Engine engine;
  Camera* camera = nullptr;
  FarViewLimit* limit = nullptr;
  Light* sun = nullptr;
  Terrain* terrain = nullptr;
  LogCapture log;
};

// 25 is below the threshold 30, position 1, and gives 200; 30 itself gives the same. 61 is above
// every threshold and falls back to the last entry, 800. A cap of zero or less means no cap, and a
// cap only lowers: 50 picks 800 and is cut to 300, while 25 keeps its 200.
TEST_F(FarView, AFrameRatePicksTheEntryOfTheFirstThresholdAtLeastAsHighAndTheCapHoldsItDown) {
  struct Case {
    float fps;
    float cap;
    float distance;
  };
  for (const Case& c : {Case{15, 0, 100}, Case{25, 0, 200}, Case{30, 0, 200}, Case{61, 0, 800},
                        Case{61, -5, 800}, Case{50, 300, 300}, Case{25, 300, 200}, Case{61, 2000, 800}}) {
    SCOPED_TRACE(::testing::Message() << c.fps << " fps, cap " << c.cap);
    limit->distanceLimit = c.cap;
    limit->UpdateCameraDistance(c.fps);
    EXPECT_FLOAT_EQ(camera->farClipPlane, c.distance);
    EXPECT_FLOAT_EQ(limit->targetDistance, c.distance);
  }
  EXPECT_FLOAT_EQ(limit->CalculateLevelValue(25, limit->DetailDensityLevels), 0.5f);
  EXPECT_FLOAT_EQ(limit->CalculateLevelValue(1000, limit->DetailDistanceLevels), 80);
}

// Each update covers the given fraction of what is left: with 0.2 towards 500 the distance goes 0,
// 100, 100 + 0.2 * 400 = 180, 180 + 0.2 * 320 = 244. A step above 1 lands on the target without
// overshooting, and a step of 0 never leaves the start.
TEST_F(FarView, TheFarDistanceApproachesItsTargetByTheStepAtEachUpdate) {
  struct Case {
    bool stepping;
    float step;
    std::vector<float> distances;  // at three successive updates, from 0
  };
  for (const Case& c :
       {Case{true, 0.2f, {100, 180, 244}}, Case{true, 1, {500, 500, 500}}, Case{true, 1.5f, {500, 500, 500}},
        Case{true, 0, {0, 0, 0}}, Case{false, 0.2f, {500, 500, 500}}}) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << (c.stepping ? "" : ", stepping off"));
    // The approach continues from this value and not from the camera, whose far plane still holds
    // the last case's distance; that is why the case with step 0 sees 0 and not 500.
    limit->targetDistance = 0;
    // Equal entries make the target 500 whatever frame rate is passed.
    limit->DistanceLevels = {500, 500, 500, 500};
    limit->stepChangeDistance = c.stepping;
    limit->step = c.step;
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
      limit->UpdateCameraDistance(60);
      seen.push_back(camera->farClipPlane);
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(seen[i], c.distances[i], 1e-3) << "update " << i;
  }
}

TEST_F(FarView, FramesUpdateTheViewAtTheIntervalFromTheAverageOfTheLastFrames) {
  limit->stepChangeDistance = true;
  limit->step = 0.5f;
  // The terrain's detail takes its table values in one update, while the far distance covers only
  // half of the rest each time.
  limit->detailStep = 1;
  limit->updateDistanceInterval = 1;
  RunAt(60, 1);
  // The first frame updates at once, from 0.
  EXPECT_FLOAT_EQ(camera->farClipPlane, 400);
  EXPECT_FLOAT_EQ(terrain->detailObjectDensity, 1);
  EXPECT_FLOAT_EQ(terrain->detailObjectDistance, 80);
  RunAt(60, 30);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 400) << "no update before the interval";
  // Together with the 31 frames before, this makes about 1.2 seconds, so exactly one more update
  // falls due: 400 + 0.5 * (800 - 400) = 600.
  RunAt(60, 40);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 600);
  // A slow spell: the five-frame average falls to 25, and the view closes in by half the rest.
  RunAt(25, 70);
  EXPECT_LT(camera->farClipPlane, 600);
  // Only the last five frames count, and all of them are slow by now; any older frame still in the
  // history would raise the average above 25.
  EXPECT_FLOAT_EQ(limit->CalculateAverageFps(), 25);
  EXPECT_FLOAT_EQ(terrain->detailObjectDensity, 0.5f);
  EXPECT_EQ(limit->fpsHistory.size(), 5u);
}

TEST_F(FarView, ShadowsAndFogFollowTheirThresholdsInclusive) {
  limit->manageFog = true;
  // Unlike the shadow levels this is a frame rate itself, so the fog comes on at 40 although no
  // table entry has that value.
  limit->FogFrameLevel = 40;
  struct Case {
    float average;
    LightShadows shadows;
    bool fog;
  };
  // Hard from FramerateLevels[1] = 30, soft from FramerateLevels[3] = 60.
  for (const Case& c : {Case{29.9f, LightShadows::None, false}, Case{30, LightShadows::Hard, false},
                        Case{40, LightShadows::Hard, true}, Case{59.9f, LightShadows::Hard, true},
                        Case{60, LightShadows::Soft, true}, Case{120, LightShadows::Soft, true}}) {
    SCOPED_TRACE(c.average);
    limit->ManageShadow(c.average);
    limit->ManageFog(c.average);
    EXPECT_EQ(sun->shadows, c.shadows);
    EXPECT_EQ(RenderSettings::Current().fog, c.fog);
  }
}

TEST_F(FarView, TheLabelsShowTheFiguresOnlyWhenSwitchedOn) {
  auto* fps = engine.CreateNode("FPSInfo")->AddComponent<TextMesh>();
  auto* far = engine.CreateNode("FarView")->AddComponent<TextMesh>();
  struct Case {
    bool show;
    const char* fpsText;
    const char* farText;
  };
  for (const Case& c :
       {Case{true, "FPS: 20.00 / 20.00 / NS", "FCP: 100.00 / Fog Off"}, Case{false, "", ""}}) {
    SCOPED_TRACE(c.show);
    fps->text = far->text = "";
    limit->showFPS = limit->showFarClipPlane = c.show;
    // The labels were created after the fixture had called Start, so it has to run again to find
    // them and to apply the changed switches.
    limit->Start();
    // Six frames are more than the average's five. At 20 the first threshold is just met, which
    // gives 100, and the rate is too low for shadows, shown as NS.
    RunAt(20, 6);
    EXPECT_EQ(fps->text, c.fpsText);
    EXPECT_EQ(far->text, c.farText);
    EXPECT_EQ(fps->node().activeSelf(), c.show);
    EXPECT_EQ(far->node().activeSelf(), c.show);
  }
}

TEST(FarViewAlone, WithoutTerrainOrSunTheDistanceStillFollowsAndTheShadowCodeIsEmpty) {
  Log::SetStderrEnabled(false);
  // Declared outside the inner block so that it outlives the engine, which is destroyed before the
  // error output is switched on again.
  LogCapture log;
  {
    Engine engine;
    SceneNode* cam = engine.CreateNode("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    auto* limit = cam->AddComponent<FarViewLimit>();
    auto* fps = engine.CreateNode("FPSInfo")->AddComponent<TextMesh>();
    limit->showFPS = true;
    // Twenty equal entries give 150 whichever position the default thresholds pick.
    limit->DistanceLevels = std::vector<float>(20, 150);
    limit->stepChangeDistance = false;
    // Start is not called by hand here: the first step has to do the look-ups, log the missing
    // terrain and still set the distance.
    engine.Step(1.0f / 50);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 150);
    EXPECT_EQ(fps->text, "FPS: 50.00 / 50.00 / ");
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Terrain object not found. Please assign it manually in the inspector."));
    engine.Shutdown();
  }
  Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace solvane::test
