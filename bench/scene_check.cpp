/*
 * Judges whether a benchmark frame showed its scene, by holding the renderer's counts against a
 * minimum worked out from the scene's content. FloorOf must run once the scene's objects exist;
 * its result then goes to CheckDrawn with the stats of a later frame. Findings are plain text and
 * an empty string means no problem, so JoinProblems can chain them.
 */
#include "bench/scene_check.h"

#include <fmt/format.h>

#include "frontend/render/scene_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/scene/engine.h"

namespace solvane::bench {

namespace {
// One ground patch of 32 by 32 cells at its finest step: the patch under the
// view is always drawn at that step.
constexpr std::size_t kPatchTriangles = 32 * 32 * 2;
}  // namespace

std::string ErrorWatch::Problem() const {
  const auto errors = capture_.Texts(LogLevel::Error);
  if (errors.empty()) return {};
  return fmt::format("{} error line(s), the first: \"{}\"", errors.size(), errors.front());
}

SceneFloor FloorOf(const Engine& engine) {
  SceneFloor f;
  for (Terrain* t : engine.FindObjectsOfType<Terrain>()) {
    ++f.terrains;
    // One terrain with both placed trees and a prototype sets the flag, and later terrains cannot
    // clear it.
    f.trees |= !t->treeInstances.empty() && !t->treePrototypes.empty();
    f.grass |= !t->detailPrototypes.empty() && t->detailObjectDensity > 0 && t->detailObjectDistance > 0;
  }
  f.meshes = int(engine.FindObjectsOfType<MeshRenderer>().size());
  // The ground of each terrain, its trees (meshes or cards) and grass, and at
  // least one of the scene's own meshes.
  f.drawCalls = f.terrains + (f.trees ? 1 : 0) + (f.grass ? 1 : 0) + (f.meshes > 0 ? 1 : 0);
  // One terrain with trees, grass and meshes gives 1 + 1 + 1 + 1 = 4 draw calls and 2,048
  // triangles; CheckDrawn doubles both for two views.
  f.triangles = std::size_t(f.terrains) * kPatchTriangles;
  return f;
}

std::string CheckDrawn(const Engine& engine, const SceneFloor& floor, const RenderStats& stats, int views) {
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (stats.drawCalls < floor.drawCalls * views)
    add(fmt::format("{} draw calls, the scene has at least {}", stats.drawCalls, floor.drawCalls * views));
  if (stats.triangles < floor.triangles * std::size_t(views))
    add(fmt::format("{} triangles, the scene has at least {}", stats.triangles, floor.triangles * views));
  // Trees may all be drawn as impostors, so only a zero sum of the two counts is a problem.
  if (floor.trees && stats.treeInstances + stats.impostors == 0) add("no tree drawn");
  if (floor.grass && stats.grassInstances == 0) add("no grass drawn");
  if (Camera* camera = Camera::main()) {
    const glm::vec3 eye = camera->transform().position();
    for (Terrain* t : engine.FindObjectsOfType<Terrain>()) {
      const glm::vec3 corner = t->transform().position();
      const bool over = eye.x >= corner.x && eye.z >= corner.z && eye.x <= corner.x + t->size.x &&
                        eye.z <= corner.z + t->size.z;
      // The sampled height is taken relative to the terrain's own y, so corner.y is added; an eye
      // up to 0.5 below the ground still passes.
      const float ground = corner.y + t->SampleHeight(eye);
      if (over && eye.y < ground - 0.5f)
        add(fmt::format("the view is under the ground (y {:.1f}, the ground at {:.1f})", eye.y, ground));
    }
  } else if (floor.terrains > 0) {
    add("no main camera");
  }
  return problems;
}

std::string JoinProblems(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "; " + b;
}

}  // namespace solvane::bench
