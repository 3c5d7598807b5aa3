#pragma once
// The graphics quality levels: a named list and the index in force. The
// renderer reads the current level every frame.

#include <string>
#include <vector>

namespace solvane {

struct QualityLevel {
  std::string name;
  float resolutionScale = 1;  // of the window's size, 0.25..1
  int shadowMapSize = 2048;   // texels along a side
  int antiAliasing = 0;       // multisample count: 0, 2, 4 or 8
  float detailDistance = 80;  // upper bound of the terrain's detail-object distance
  bool shadows = true;        // false: no light casts shadows, whatever its mode
  // The costs below follow the level too; their defaults leave a level as costly as above.
  bool softShadows = true;       // false: soft shadows are taken with one hard tap
  float detailDensity = 1;       // 0..1, multiplies the terrain's detail-object density
  float eyeResolutionScale = 1;  // of each eye's half of the window in stereo, 0.25..1
  int stereoAntiAliasing = 0;    // multisample count of the eye buffers: 0, 2, 4 or 8
  float treeDistanceScale = 1;   // of the terrain's tree distance, 0..1
  // Trees farther than this are drawn as camera-facing cards (one draw for many).
  float impostorDistance = 1e6f;
  // The ground keeps every height sample out to this distance; beyond, each time
  // the distance doubles its patches take every second sample of the step before.
  float terrainDetailDistance = 1e6f;
  // The share of detail objects kept at the edge of their distance, thinning from full
  // at 30 % of it; far clumps cover few pixels but cost as much to set up as near ones.
  float detailEdgeDensity = 1;
};

class QualitySettings {
 public:
  // "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
  static std::vector<QualityLevel> DefaultLevels();
  // "Medium" until the player chooses: the level at which a phone's GPU (and the
  // software GL of a desktop without one) keeps the places smooth in the viewer.
  static int defaultLevel() { return 2; }

  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  static int GetQualityLevel();
  // An index outside the list is reported and ignored.
  static void SetQualityLevel(int index);
  static const QualityLevel& current();
  // Replaces the list (at least one level); the current index is clamped into it.
  static void SetLevels(std::vector<QualityLevel> levels, int current);
  static void Reset();
};

}  // namespace solvane
