/*
 * Adapts the view distance, terrain details, sun shadows and fog to the measured frame rate.
 * Update records a sample and the average each frame, but passes the average on to the adjusting
 * methods only once per updateDistanceInterval. CalculateLevelValue turns a frame rate into a
 * value from one of the level tables, and StepTowards eases the distance and detail settings
 * towards it. The target fields carry the eased values from one update to the next, so they are
 * the state the easing depends on.
 */
#include "vr/far_view_limit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/terrain.h"
#include "platform/render/text_mesh.h"

namespace solvane {

SOLVANE_REGISTER(FarViewLimit) {
  using F = FarViewLimit;
  t.Field("FramerateLevels", &F::FramerateLevels);
  t.Field("DistanceLevels", &F::DistanceLevels);
  t.Field("DetailDensityLevels", &F::DetailDensityLevels);
  t.Field("DetailDistanceLevels", &F::DetailDistanceLevels);
  t.Field("TurnOnHardShadowLevel", &F::TurnOnHardShadowLevel);
  t.Field("TurnOnSoftShadowLevel", &F::TurnOnSoftShadowLevel);
  t.Field("showFPS", &F::showFPS);
  t.Field("showFarClipPlane", &F::showFarClipPlane);
  t.Field("manageShadow", &F::manageShadow);
  t.Field("stepChangeDistance", &F::stepChangeDistance);
  t.Field("step", &F::step);
  t.Field("detailStep", &F::detailStep);
  t.Field("updateDistanceInterval", &F::updateDistanceInterval);
  t.Field("terrain", &F::terrain);
  t.Field("targetDistance", &F::targetDistance);
  t.Field("targetDetailDensity", &F::targetDetailDensity);
  t.Field("targetDetailDistance", &F::targetDetailDistance);
  t.Field("nextDistanceUpdateTime", &F::nextDistanceUpdateTime);
  t.Field("distanceLimit", &F::distanceLimit);
  t.Field("averageFpsInterval", &F::averageFpsInterval);
  t.Field("manageFog", &F::manageFog);
  t.Field("FogFrameLevel", &F::FogFrameLevel);
}

// With current 100, target 200 and step 0.25 the result is 125, and the next call from there gives
// 143.75. A step of 1 or more lands on the target at once, and a step of 0 stays at current.
float StepTowards(float current, float target, float step) {
  const float change = (target - current) * step;
  return std::abs(target - current) > std::abs(change) ? current + change : target;
}

std::string ShadowCode(const Light* sun) {
  if (!sun) return "";
  switch (sun->shadows) {
    case LightShadows::None:
      return "NS";
    case LightShadows::Hard:
      return "HS";
    case LightShadows::Soft:
      return "SS";
  }
  return "";
}

namespace {
TextMesh* LabelOf(const Ref<SceneNode>& node) {
  SceneNode* n = node.Get();
  return n ? n->GetComponent<TextMesh>() : nullptr;
}
}  // namespace

void FarViewLimit::Start() {
  fpsHistory.clear();
  _camera = Ref<Camera>(GetComponent<Camera>());
  Engine& engine = Engine::Current();
  _fpsInfoObject = Ref<SceneNode>(engine.Find("FPSInfo"));
  _farViewInfoObject = Ref<SceneNode>(engine.Find("FarView"));
  SetActive(_fpsInfoObject, showFPS);
  SetActive(_farViewInfoObject, showFarClipPlane);
  SceneNode* sun = engine.FindWithTag("Sun");
  _sunLight = Ref<Light>(sun ? sun->GetComponent<Light>() : nullptr);
  // Searches the scene only when no terrain was linked. If none is found the rest still works, as
  // UpdateTerrainDetails returns early.
  if (!terrain) terrain = engine.FindObjectOfType<Terrain>();
  if (!terrain) Log::Error("Terrain object not found. Please assign it manually in the inspector.");
}

// The mean of the per-frame rates, not frames divided by time: samples of 10 and 50 give 30,
// although two such frames take 0.12 seconds, which is about 17 a second.
float FarViewLimit::CalculateAverageFps() const {
  if (fpsHistory.empty()) return 0;
  float sum = 0;
  for (float f : fpsHistory) sum += f;
  return sum / float(fpsHistory.size());
}

void FarViewLimit::Update() {
  const float dt = Time().deltaTime;
  // A frame with no elapsed time counts as 0, which avoids a division by zero but pulls the
  // average down.
  const float fps = dt > 0 ? 1.0f / dt : 0.0f;
  while (!fpsHistory.empty() && int(fpsHistory.size()) >= averageFpsInterval) fpsHistory.pop_front();
  // The trimming above leaves room for this sample, so an averageFpsInterval of 5 keeps five at
  // most. With 0 or less the history is emptied first and the average is just this frame's rate.
  fpsHistory.push_back(fps);
  const float average = CalculateAverageFps();

  if (TextMesh* label = showFPS ? LabelOf(_fpsInfoObject) : nullptr)
    label->text = fmt::format("FPS: {:.2f} / {:.2f} / {}", fps, average, ShadowCode(_sunLight.Get()));

  // The samples and the FPS label above are updated every frame; only the adjustments below wait.
  // An interval of 0 runs them each frame.
  if (float(Time().time) < nextDistanceUpdateTime) return;
  nextDistanceUpdateTime = float(Time().time) + updateDistanceInterval;
  UpdateCameraDistance(average);
  UpdateTerrainDetails(average);
  if (manageShadow && _sunLight) ManageShadow(average);
  if (manageFog) ManageFog(average);
}

// Takes the entry at the first threshold not below the frame rate, so the thresholds must ascend.
// With thresholds 20, 30, 60 and levels 100, 200, 400, a rate of 25 or 30 gives 200, and 70, above
// them all, gives 400. A table shorter than the thresholds answers with its last entry, an empty
// one with 0.
float FarViewLimit::CalculateLevelValue(float framerate, const std::vector<float>& levels) const {
  if (levels.empty()) return 0;
  for (size_t i = 0; i < FramerateLevels.size(); ++i)
    if (FramerateLevels[i] >= framerate) return i < levels.size() ? levels[i] : levels.back();
  return levels.back();
}

float FarViewLimit::CalculateTargetDistance(float framerate) const {
  return CalculateLevelValue(framerate, DistanceLevels);
}

void FarViewLimit::UpdateCameraDistance(float currentFramerate) {
  float d = CalculateTargetDistance(currentFramerate);
  // The cap applies to the goal before the easing, so a limit lowered at run time is approached
  // step by step and the distance can stay above it for a while.
  if (distanceLimit > 0 && distanceLimit < d) d = distanceLimit;
  if (stepChangeDistance) d = StepTowards(targetDistance, d, step);
  // Holds the eased distance, not the table's value, because the next update steps on from here.
  targetDistance = d;
  Camera* camera = _camera.Get();
  if (camera) camera->farClipPlane = d;
  if (TextMesh* label = showFarClipPlane ? LabelOf(_farViewInfoObject) : nullptr)
    label->text = fmt::format("FCP: {:.2f} / Fog {}", camera ? camera->farClipPlane : d,
                              RenderSettings::Current().fog ? "On" : "Off");
}

void FarViewLimit::UpdateTerrainDetails(float currentFramerate) {
  // A scene that links an object without a terrain has that link refused when it loads.
  Terrain* t = terrain.Get();
  if (!t) return;
  float density = CalculateLevelValue(currentFramerate, DetailDensityLevels);
  float distance = CalculateLevelValue(currentFramerate, DetailDistanceLevels);
  // Density and distance share detailStep, separate from the camera's step, so details can settle
  // at another pace than the view.
  if (stepChangeDistance) {
    density = StepTowards(targetDetailDensity, density, detailStep);
    distance = StepTowards(targetDetailDistance, distance, detailStep);
  }
  targetDetailDensity = density;
  targetDetailDistance = distance;
  t->detailObjectDensity = density;
  t->detailObjectDistance = distance;
}

void FarViewLimit::ManageShadow(float currentFramerate) {
  Light* sun = _sunLight.Get();
  if (!sun || FramerateLevels.empty()) return;
  // Clamps the index into the table: -1 reads the first threshold and one past the end reads the
  // last. The empty table was ruled out above, as clamping needs at least one entry.
  const auto at = [this](int i) {
    return FramerateLevels[size_t(std::clamp(i, 0, int(FramerateLevels.size()) - 1))];
  };
  // With thresholds of 30 and 50, a rate of 25 gives no shadows, 40 hard ones and 50 soft ones. If
  // soft is not above hard, the hard mode is never chosen.
  const float hard = at(TurnOnHardShadowLevel), soft = at(TurnOnSoftShadowLevel);
  if (currentFramerate < hard)
    sun->shadows = LightShadows::None;
  else if (currentFramerate < soft)
    sun->shadows = LightShadows::Hard;
  else
    sun->shadows = LightShadows::Soft;
}

void FarViewLimit::ManageFog(float averageFps) {
  // FogFrameLevel is itself a frame rate, not an index into FramerateLevels like the shadow
  // levels. This runs after UpdateCameraDistance, so the fog state on the FarView label is the one
  // from before this change.
  RenderSettings::Current().fog = averageFps >= float(FogFrameLevel);
}

}  // namespace solvane
