#pragma once
// The adaptive view distance of an environment camera: the frame rate,
// averaged over the last few frames, picks from the scene's tables how far
// the camera sees, how dense and how far the terrain's details are drawn, the
// sun's shadow mode and whether there is fog. Distances and densities move a
// fraction of the way to their targets at each update, so the view does not
// jump. Two optional 3D labels ("FPSInfo", "FarView") show the figures.

#include <deque>
#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace solvane {

class Camera;
class Light;
class Terrain;

class FarViewLimit : public Behaviour {
  SOLVANE_COMPONENT(FarViewLimit, Behaviour)

  std::vector<float> FramerateLevels = std::vector<float>(20, 0.0f);  // ascending thresholds
  std::vector<float> DistanceLevels = std::vector<float>(20, 0.0f);
  std::vector<float> DetailDensityLevels = std::vector<float>(20, 0.0f);
  std::vector<float> DetailDistanceLevels = std::vector<float>(20, 0.0f);
  int TurnOnHardShadowLevel = 0;  // indexes into FramerateLevels
  int TurnOnSoftShadowLevel = 0;
  bool showFPS = false;
  bool showFarClipPlane = false;
  bool manageShadow = true;
  bool stepChangeDistance = true;
  float step = 0;
  float detailStep = 0;
  float updateDistanceInterval = 0;  // seconds
  Ref<Terrain> terrain;
  Ref<Camera> _camera;
  Ref<SceneNode> _fpsInfoObject;
  Ref<SceneNode> _farViewInfoObject;
  Ref<Light> _sunLight;
  float targetDistance = 0;
  float targetDetailDensity = 0;
  float targetDetailDistance = 0;
  float nextDistanceUpdateTime = 0;
  float distanceLimit = 0;  // 0 or less: no cap
  int averageFpsInterval = 5;
  std::deque<float> fpsHistory;
  bool manageFog = false;
  int FogFrameLevel = 0;

  void Start() override;
  void Update() override;

  float CalculateAverageFps() const;
  void UpdateCameraDistance(float currentFramerate);
  void UpdateTerrainDetails(float currentFramerate);
  void ManageShadow(float currentFramerate);
  void ManageFog(float averageFps);
  float CalculateTargetDistance(float framerate) const;
  float CalculateLevelValue(float framerate, const std::vector<float>& levels) const;
};

// From `current` towards `target` by the fraction `step` of the difference;
// the target itself once the fraction would not be shorter than the rest.
float StepTowards(float current, float target, float step);
// "NS", "HS" or "SS" for the sun's shadow mode; empty without a sun.
std::string ShadowCode(const Light* sun);

}  // namespace solvane
