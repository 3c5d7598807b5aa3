// The view-distance zones: the gaze scan applies the nearest gaze zone on the
// ray, looks past it while its collider is off, and finds zones behind other
// colliders; cap zones set and clear the cap of the camera's adaptive view.

#include <gtest/gtest.h>

#include "physics/physics_fixture.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "scenes/zones/camera_raycaster.h"
#include "scenes/zones/distance_limiter.h"
#include "scenes/zones/distance_view.h"
#include "vr/far_view_limit.h"

namespace solvane::test {
namespace {

class ViewZones : public PhysicsTest {
 protected:
  ViewZones() { Log::SetStderrEnabled(false); }
  ~ViewZones() override { Log::SetStderrEnabled(true); }

  DistanceView& Zone(const std::string& name, float z, float maxDistance, float disableTime = 0.25f) {
    BoxCollider& box = Box(name, {0, 0, z}, {6, 6, 1});
    box.isTrigger = true;
    box.node().SetTag("DistanceView");
    auto* zone = box.node().AddComponent<DistanceView>();
    zone->maxDistance = maxDistance;
    zone->disableTime = disableTime;
    return *zone;
  }
  // A camera at the origin looking along +z, scanning from its first frame.
  Camera& GazeCamera() {
    SceneNode& n = Node("Main Camera", {0, 0, 0});
    n.SetTag("MainCamera");
    auto* camera = n.AddComponent<Camera>();
    camera->farClipPlane = 1000;
    n.AddComponent<CameraRaycaster>();
    return *camera;
  }
  // The far clipping distance after each scan: the frames of `seconds` of game time.
  std::vector<float> FarAfterScans(Camera& camera, int scans) {
    std::vector<float> seen;
    for (int s = 0; s < scans; ++s) {
      Frames(s == 0 ? 1 : int(0.25f / kStep + 0.5f));
      seen.push_back(camera.farClipPlane);
    }
    return seen;
  }
  LogCapture log;
};

TEST_F(ViewZones, TheNearestZoneAppliesAndWhileItsColliderIsOffTheScanLooksPastIt) {
  Zone("Near", 10, 150, 0.4f);
  Zone("Far", 20, 300);
  Camera& camera = GazeCamera();
  // The near zone is off from the first scan for 0.4 s: the scan at 0.25 s
  // meets the far one; at 0.5 s the near one is back.
  EXPECT_EQ(FarAfterScans(camera, 3), (std::vector<float>{150, 300, 150}));
}

TEST_F(ViewZones, ZonesBehindOtherCollidersCountAndTaggedObjectsWithoutTheZoneArePassedOver) {
  Box("Wall", {0, 0, 4}, {10, 10, 1});
  Box("TaggedOnly", {0, 0, 6}, {6, 6, 1}).node().SetTag("DistanceView");
  Zone("Behind", 12, 220);
  Camera& camera = GazeCamera();
  EXPECT_EQ(FarAfterScans(camera, 1), (std::vector<float>{220}));
}

TEST_F(ViewZones, NothingOnTheRayLeavesTheDistanceAlone) {
  Zone("Aside", 10, 150).transform().SetPosition({30, 0, 10});
  Camera& camera = GazeCamera();
  EXPECT_EQ(FarAfterScans(camera, 2), (std::vector<float>{1000, 1000}));
}

TEST_F(ViewZones, TheNearestTaggedHitWinsWhateverOrderTheQueryGave) {
  SceneNode& a = Node("A", {0, 0, 0});
  SceneNode& b = Node("B", {0, 0, 0});
  a.SetTag("DistanceView");
  b.SetTag("DistanceView");
  auto* za = a.AddComponent<DistanceView>();
  auto* zb = b.AddComponent<DistanceView>();
  RaycastHit ha{nullptr, &a, {}, {}, 8}, hb{nullptr, &b, {}, {}, 3}, hb2{nullptr, &b, {}, {}, 8};
  EXPECT_EQ(NearestGazeZone({ha, hb}), zb);
  EXPECT_EQ(NearestGazeZone({hb, ha}), zb);
  EXPECT_EQ(NearestGazeZone({ha, hb2}), za) << "equal distances keep the query's order";
  EXPECT_EQ(NearestGazeZone({hb2, ha}), zb);
  EXPECT_EQ(NearestGazeZone({}), nullptr);
}

TEST_F(ViewZones, EnteringACapZoneCapsTheViewAndLeavingAnyClearsIt) {
  SceneNode& cam = Node("Main Camera", {0, 0, 0});
  cam.SetTag("MainCamera");
  auto* camera = cam.AddComponent<Camera>();
  auto* farView = cam.AddComponent<FarViewLimit>();
  farView->FramerateLevels = {1000};
  farView->DistanceLevels = {400};
  farView->stepChangeDistance = false;
  farView->Start();
  auto* wood = Box("Wood", {0, 0, 0}, {20, 5, 20}).node().AddComponent<DistanceLimiter>();
  auto* glade = Box("Glade", {5, 0, 0}, {20, 5, 20}).node().AddComponent<DistanceLimiter>();
  wood->distanceLimit = 50;
  glade->distanceLimit = 120;
  Collider& player = Sphere("Player", {0, 0, 0}, 0.5f, false);
  player.node().SetTag("Player");
  Collider& deer = Sphere("Deer", {0, 0, 0}, 0.5f, false);

  struct Step {
    std::function<void()> act;
    float limit;
    float far;
  };
  const std::vector<Step> steps = {
      {[&] { wood->OnTriggerEnter(player); }, 50, 50},
      {[&] { glade->OnTriggerEnter(player); }, 120, 120},
      {[&] { wood->OnTriggerExit(player); }, 0, 400},  // still inside the glade
      {[&] { glade->OnTriggerEnter(deer); }, 0, 400},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].act();
    EXPECT_FLOAT_EQ(farView->distanceLimit, steps[i].limit);
    farView->UpdateCameraDistance(60);
    EXPECT_FLOAT_EQ(camera->farClipPlane, steps[i].far);
  }
  EXPECT_EQ(log.Count("Gracz wszedł w obszar wyzwalacza."), 2u);
  EXPECT_EQ(log.Count("Gracz opuścił obszar wyzwalacza."), 1u);
}

TEST_F(ViewZones, WithoutACameraCapZonesOnlyLog) {
  auto* wood = Box("Wood", {0, 0, 0}, {20, 5, 20}).node().AddComponent<DistanceLimiter>();
  Collider& player = Sphere("Player", {0, 0, 0}, 0.5f, false);
  player.node().SetTag("Player");
  wood->OnTriggerEnter(player);
  wood->OnTriggerExit(player);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Gracz wszedł w obszar wyzwalacza."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Gracz opuścił obszar wyzwalacza."));
}

}  // namespace
}  // namespace solvane::test
