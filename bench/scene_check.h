#pragma once
// What a drawn benchmark frame must have shown, so that a figure is never taken
// of a frame that lost its scene (assets not found, the player fallen through a
// ground that never loaded): no error line while the scene loaded and drew,
// the view above the ground, and at least the draw calls and triangles the
// scene's content implies.

#include <cstddef>
#include <string>

#include "platform/core/log.h"

namespace solvane {

class Engine;
struct RenderStats;

namespace bench {

// The error lines logged while it lives; the benchmark's stderr may be quiet,
// these are still seen.
class ErrorWatch {
 public:
  // Empty when no error line came; else the first one and how many there were.
  std::string Problem() const;

 private:
  LogCapture capture_;
};

// The least a frame of the loaded scene draws in one view. Generous: culling
// and the level's distances only ever leave out part of what is counted here.
struct SceneFloor {
  int terrains = 0, meshes = 0;
  bool trees = false, grass = false;
  int drawCalls = 0;
  std::size_t triangles = 0;
};
SceneFloor FloorOf(const Engine& engine);

// Empty when the last frame (`stats`, `views` eyes) drew the scene; else what is missing.
std::string CheckDrawn(const Engine& engine, const SceneFloor& floor, const RenderStats& stats, int views);

// "<error>" of ErrorWatch and CheckDrawn joined, or empty.
std::string JoinProblems(const std::string& a, const std::string& b);

}  // namespace bench
}  // namespace solvane
