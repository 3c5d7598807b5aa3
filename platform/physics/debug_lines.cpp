/*
 * Collects coloured debug segments in one process-wide list that drawing, reading and clearing all
 * reach through the same staleness check, so even a read drops lines left from an earlier frame.
 */
#include "platform/physics/debug_lines.h"

#include "platform/scene/engine.h"

namespace solvane {

namespace {

struct FrameLines {
  const Engine* engine = nullptr;
  uint64_t frame = 0;
  std::vector<DebugLine> lines;
};

FrameLines& State() {
  static FrameLines state;
  return state;
}

// Drops the previous frame's lines the first time the current frame touches the list.
FrameLines& Current() {
  FrameLines& s = State();
  const Engine* e = Engine::CurrentOrNull();
  uint64_t frame = e ? e->time().frameCount : 0;
  // The engine is compared too, since two engines can share a frame number. With no engine the
  // frame stays 0 and lines accumulate until Clear.
  if (s.engine != e || s.frame != frame) {
    s.lines.clear();
    s.engine = e;
    s.frame = frame;
  }
  return s;
}

}  // namespace

void DebugDraw::Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
  Current().lines.push_back({from, to, color});
}

void DebugDraw::Ray(const glm::vec3& origin, const glm::vec3& direction, const glm::vec4& color) {
  Line(origin, origin + direction, color);
}

const std::vector<DebugLine>& DebugDraw::Lines() { return Current().lines; }

void DebugDraw::Clear() { Current().lines.clear(); }

}  // namespace solvane
