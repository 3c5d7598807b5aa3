// The terrain pass: the ground mesh, the trees (instanced, by area, with a
// coarser mesh far away) and the grass around the eye, rebuilt as it moves.

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/render/scene_renderer_parts.h"
#include "platform/render/terrain.h"
#include "platform/scene/transform.h"

namespace solvane {

using render_detail::Rgb;
using render_detail::Vec;

namespace {

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float Unit(uint32_t h) { return float(h & 0xFFFFFF) / float(0x1000000); }

}  // namespace

SceneRenderer::TerrainGpu& SceneRenderer::TerrainData(const Terrain& terrain) {
  auto& slot = terrainGpu_[terrain.id()];
  if (!slot) slot = std::make_unique<TerrainGpu>();
  TerrainGpu& gpu = *slot;
  if (gpu.revision == terrain.revision() && gpu.ground.vao) return gpu;
  gpu.revision = terrain.revision();
  // Ground: one vertex per height sample, coloured by steepness.
  const int res = std::max(terrain.resolution(), 2);
  MeshData ground;
  std::vector<float> colors;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      float lx = terrain.size.x * float(x) / float(res - 1), lz = terrain.size.z * float(z) / float(res - 1);
      glm::vec3 n = terrain.NormalAtLocal(lx, lz);
      ground.positions.push_back({lx, terrain.HeightAtLocal(lx, lz), lz});
      ground.normals.push_back(n);
      ground.uvs.push_back({float(x) / float(res - 1), float(z) / float(res - 1)});
      float steep = std::clamp((0.92f - n.y) * 6.0f, 0.0f, 1.0f);
      float vary = 0.92f + 0.16f * Unit(Hash(uint32_t(z * res + x)));
      glm::vec3 c = glm::mix(Rgb(terrain.color), Rgb(terrain.steepColor), steep) * vary;
      colors.insert(colors.end(), {c.r, c.g, c.b, 1});
    }
  for (int z = 0; z + 1 < res; ++z)
    for (int x = 0; x + 1 < res; ++x) {
      uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), d = c + 1;
      ground.indices.insert(ground.indices.end(), {a, c, d, a, d, b});
    }
  ground.FixWinding();
  if (gpu.ground.vao) {
    glDeleteVertexArrays(1, &gpu.ground.vao);
    glDeleteBuffers(1, &gpu.ground.vbo);
    glDeleteBuffers(1, &gpu.ground.ebo);
    glDeleteBuffers(1, &gpu.groundColors);
  }
  gpu.ground = Upload(ground);
  glBindVertexArray(gpu.ground.vao);
  glGenBuffers(1, &gpu.groundColors);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.groundColors);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colors.size() * sizeof(float)), colors.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);

  // Trees: one instance list per prototype part.
  for (auto& t : gpu.trees) glDeleteBuffers(1, &t.buffer);
  gpu.trees.clear();
  const glm::vec3 origin = terrain.transform().position();
  for (size_t p = 0; p < terrain.treePrototypes.size(); ++p) {
    const TreePrototype& proto = terrain.treePrototypes[p];
    std::vector<Instance> trunks, crowns;
    const float trunkMin = Mesh(proto.mesh, 8).minY;
    for (const TreeInstance& tree : terrain.treeInstances) {
      if (tree.prototypeIndex != int(p)) continue;
      glm::vec3 base = origin + tree.position;
      glm::vec3 k(tree.widthScale, tree.heightScale, tree.widthScale);
      glm::mat4 placed = glm::translate(glm::mat4(1), base) *
                         glm::mat4_cast(glm::angleAxis(glm::radians(tree.rotation), glm::vec3(0, 1, 0)));
      glm::mat4 trunk = placed * glm::scale(glm::mat4(1), proto.scale * k) *
                        glm::translate(glm::mat4(1), glm::vec3(0, -trunkMin, 0));
      trunks.push_back({trunk, Vec(proto.color)});
      if (proto.hasCrown) {
        glm::mat4 crown =
            placed * glm::translate(glm::mat4(1), glm::vec3(0, proto.crownHeight * tree.heightScale, 0)) *
            glm::scale(glm::mat4(1), proto.crownScale * k);
        crowns.push_back({crown, Vec(proto.crownColor)});
      }
    }
    auto add = [&](PrimitiveMesh mesh, std::vector<Instance>& items) {
      if (items.empty()) return;
      const GpuMesh& shape = Mesh(mesh, 8);
      std::vector<std::pair<glm::vec3, glm::vec3>> bounds;
      for (const Instance& it : items) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int c = 0; c < 8; ++c) {
          glm::vec3 corner(c & 1 ? shape.hi.x : shape.lo.x, c & 2 ? shape.hi.y : shape.lo.y,
                           c & 4 ? shape.hi.z : shape.lo.z);
          glm::vec3 w = glm::vec3(it.model * glm::vec4(corner, 1));
          lo = glm::min(lo, w);
          hi = glm::max(hi, w);
        }
        bounds.emplace_back(lo, hi);
      }
      TerrainGpu::TreeBatch batch{mesh, 0, SortIntoChunks(items, bounds, 32)};
      glGenBuffers(1, &batch.buffer);
      glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size() * sizeof(Instance)), items.data(),
                   GL_STATIC_DRAW);
      gpu.trees.push_back(std::move(batch));
    };
    add(proto.mesh, trunks);
    if (proto.hasCrown) add(proto.crownMesh, crowns);
  }
  return gpu;
}

void SceneRenderer::UpdateGrass(TerrainGpu& gpu, const Terrain& terrain, glm::vec3 eye) {
  const float density = std::clamp(terrain.detailObjectDensity, 0.0f, 1.0f);
  const float distance = std::max(0.0f, std::min(terrain.detailObjectDistance, detailDistanceCap_));
  const glm::vec3 origin = terrain.transform().position();
  const glm::vec3 local = eye - origin;
  // Rebuilt when the eye crosses a cell of 2 units or the settings change.
  const glm::ivec2 cell(int(std::floor(local.x / 2)), int(std::floor(local.z / 2)));
  if (cell == gpu.grassCell && density == gpu.grassDensity && distance == gpu.grassDistance &&
      gpu.grassRevision == terrain.revision())
    return;
  gpu.grassCell = cell;
  gpu.grassDensity = density;
  gpu.grassDistance = distance;
  gpu.grassRevision = terrain.revision();
  std::vector<Instance> items;
  const glm::vec2 centre(float(cell.x) * 2 + 1, float(cell.y) * 2 + 1);
  if (density > 0 && distance > 0) {
    for (size_t p = 0; p < terrain.detailPrototypes.size(); ++p) {
      const DetailPrototype& proto = terrain.detailPrototypes[p];
      if (proto.perSquareUnit <= 0) continue;
      const float spacing = 1.0f / std::sqrt(proto.perSquareUnit);
      int x0 = int(std::floor(std::max(0.0f, centre.x - distance) / spacing));
      int x1 = int(std::ceil(std::min(terrain.size.x, centre.x + distance) / spacing));
      int z0 = int(std::floor(std::max(0.0f, centre.y - distance) / spacing));
      int z1 = int(std::ceil(std::min(terrain.size.z, centre.y + distance) / spacing));
      for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
          uint32_t h = Hash(uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u ^ uint32_t(p + 1) * 83492791u);
          // The same clumps stay as the density falls: each has a fixed rank in 0..1.
          if (Unit(h) >= density) continue;
          uint32_t h2 = Hash(h), h3 = Hash(h2), h4 = Hash(h3);
          float lx = (float(x) + Unit(h2)) * spacing, lz = (float(z) + Unit(h3)) * spacing;
          glm::vec2 d(lx - centre.x, lz - centre.y);
          if (d.x * d.x + d.y * d.y > distance * distance) continue;
          if (lx > terrain.size.x || lz > terrain.size.z) continue;
          if (terrain.NormalAtLocal(lx, lz).y < 0.8f) continue;
          float height = proto.minHeight + (proto.maxHeight - proto.minHeight) * Unit(h4);
          glm::mat4 m =
              glm::translate(glm::mat4(1), origin + glm::vec3(lx, terrain.HeightAtLocal(lx, lz), lz)) *
              glm::mat4_cast(glm::angleAxis(Unit(h4 >> 7) * 6.2831853f, glm::vec3(0, 1, 0))) *
              glm::scale(glm::mat4(1), glm::vec3(proto.width, height, proto.width));
          float shade = 0.85f + 0.3f * Unit(h3 >> 5);
          items.push_back({m, glm::vec4(Rgb(proto.color, shade), 1)});
        }
    }
  }
  std::vector<std::pair<glm::vec3, glm::vec3>> bounds;
  bounds.reserve(items.size());
  for (const Instance& it : items) {
    glm::vec3 at(it.model[3]);
    float r = glm::length(glm::vec3(it.model[0])) * 0.7f, h = glm::length(glm::vec3(it.model[1])) * 1.2f;
    bounds.emplace_back(at - glm::vec3(r, 0, r), at + glm::vec3(r, h, r));
  }
  gpu.grassChunks = SortIntoChunks(items, bounds, 8);
  if (!gpu.grassBuffer) glGenBuffers(1, &gpu.grassBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.grassBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size() * sizeof(Instance)), items.data(), GL_DYNAMIC_DRAW);
  gpu.grassCount = GLsizei(items.size());
}

void SceneRenderer::DrawTerrain(const Terrain& terrain, bool shadowPass, glm::vec3 eye,
                                const Frustum& frustum) {
  gl::Program& program = shadowPass ? depth_ : lit_;
  TerrainGpu& gpu = TerrainData(terrain);
  if (!shadowPass) glUniform1i(program["uReceiveShadows"], 1);
  for (auto& batch : gpu.trees) {
    // Far trees need fewer sides; both meshes share bounds, so placement is the same.
    size_t drawn =
        DrawChunks(Mesh(batch.mesh, 8), batch.buffer, batch.chunks, frustum, &Mesh(batch.mesh, 5), eye, 60);
    if (!shadowPass) stats_.treeInstances += drawn;
  }
  if (!shadowPass) {
    UpdateGrass(gpu, terrain, eye);
    glDisable(GL_CULL_FACE);
    stats_.grassInstances += DrawChunks(grassMesh_, gpu.grassBuffer, gpu.grassChunks, frustum);
    glEnable(GL_CULL_FACE);
  }
  // The ground goes last: most of it is hidden behind grass and trees, which the depth test then skips.
  glBindVertexArray(gpu.ground.vao);
  // The mesh is in terrain-local units, like the trees and the grass: it starts at the node's position.
  const glm::mat4 m = glm::translate(glm::mat4(1), terrain.transform().position());
  for (int i = 0; i < 4; ++i) {
    glDisableVertexAttribArray(GLuint(3 + i));
    glVertexAttrib4fv(GLuint(3 + i), glm::value_ptr(m[i]));
  }
  glDrawElements(GL_TRIANGLES, gpu.ground.count, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  stats_.triangles += size_t(gpu.ground.count / 3);
}

}  // namespace solvane
