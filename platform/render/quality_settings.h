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
};

class QualitySettings {
 public:
  // "Very Low", "Low", "Medium", "High", "Very High", "Ultra"; "High" in force.
  static std::vector<QualityLevel> DefaultLevels();
  static int defaultLevel() { return 3; }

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
