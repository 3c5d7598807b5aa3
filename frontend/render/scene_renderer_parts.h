#pragma once
// What the scene renderer's passes share inside the renderer (not a public
// header): colour conversions and the terrain's GPU data.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "frontend/render/scene_renderer.h"

namespace solvane {

namespace render_detail {

// A call costs the driver far more than the vertices of a few thousand clipped
// triangles: that much unseen geometry is drawn rather than split a run.
inline constexpr size_t kBridgeTriangles = 12000;

inline glm::vec4 Vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline glm::vec3 Rgb(const Color& c, float k = 1) { return glm::vec3(c.r, c.g, c.b) * k; }

// The mesh vertex of the lit pass, interleaved in the bound array buffer:
// position (location 0), normal (1), texture coordinate (2).
inline void MeshVertexLayout() {
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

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
  float grassDensity = -1, grassDistance = -1, grassEdge = -1;
  uint64_t grassRevision = 0;
  // The ground in patches: per height sample its normal and colour, the patches'
  // bounds, their steps now, and their index ranges in the ground's buffers.
  std::vector<glm::vec3> sampleNormals;
  std::vector<glm::vec4> sampleColors;
  std::vector<std::pair<glm::vec3, glm::vec3>> patchBounds;
  std::vector<int> patchSteps;
  std::vector<Chunk> patches;
  uint64_t groundGeneration = 0;
  // The far ground around the terrain, to the horizon: its vertices (as the
  // ground's), colours and triangles, appended to the ground's buffers after
  // the patches; `skirt` is its range there.
  std::vector<float> skirtVertices, skirtColors;
  std::vector<uint32_t> skirtIndices;
  Chunk skirt{};
  // The distant trees' cards: one atlas cell per prototype, one instance per tree.
  GLuint cardAtlas = 0, cardNormals = 0;
  GLuint cardBuffer = 0;
  std::vector<Chunk> cardChunks;
  ~TerrainGpu() {
    glDeleteVertexArrays(1, &ground.vao);
    glDeleteBuffers(1, &ground.vbo);
    glDeleteBuffers(1, &ground.ebo);
    glDeleteBuffers(1, &groundColors);
    for (auto& t : trees) glDeleteBuffers(1, &t.buffer);
    glDeleteBuffers(1, &grassBuffer);
    glDeleteBuffers(1, &cardBuffer);
    glDeleteTextures(1, &cardAtlas);
    glDeleteTextures(1, &cardNormals);
  }
};

}  // namespace solvane
