#pragma once
// What the scene renderer's passes share inside the renderer (not a public
// header): colour conversions and the terrain's GPU data.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "frontend/render/scene_renderer.h"

namespace solvane {

namespace render_detail {

inline glm::vec4 Vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline glm::vec3 Rgb(const Color& c, float k = 1) { return glm::vec3(c.r, c.g, c.b) * k; }

}  // namespace render_detail

struct SceneRenderer::TerrainGpu {
  uint64_t revision = 0;
  GpuMesh ground;
  GLuint groundColors = 0;
  struct TreeBatch {
    PrimitiveMesh mesh;
    GLuint buffer = 0;
    std::vector<Chunk> chunks;
  };
  std::vector<TreeBatch> trees;
  GLuint grassBuffer = 0;
  GLsizei grassCount = 0;
  std::vector<Chunk> grassChunks;
  glm::ivec2 grassCell{INT32_MIN};
  float grassDensity = -1, grassDistance = -1;
  uint64_t grassRevision = 0;
  ~TerrainGpu() {
    glDeleteVertexArrays(1, &ground.vao);
    glDeleteBuffers(1, &ground.vbo);
    glDeleteBuffers(1, &ground.ebo);
    glDeleteBuffers(1, &groundColors);
    for (auto& t : trees) glDeleteBuffers(1, &t.buffer);
    glDeleteBuffers(1, &grassBuffer);
  }
};

}  // namespace solvane
