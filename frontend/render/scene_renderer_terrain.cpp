// The terrain pass: the ground in patches whose step grows with distance, the
// trees (instanced, by area, fading out one by one into camera-facing cards
// baked once per prototype) and the grass around the head, rebuilt as it moves.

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

// Mixes the bits with xor-shifts and odd multipliers, steps that can each be undone, so different
// inputs give different outputs; 0 stays 0. It keeps no state, which lets the ground's tint and
// the grass come out the same at each rebuild.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// Takes the low 24 bits, which a float holds exactly, so the result runs from 0 up to but not
// including 1. Callers shift the hash first when they want a second value from it.
float Unit(uint32_t h) { return float(h & 0xFFFFFF) / float(0x1000000); }

// How far out each ring of the far ground lies beyond the terrain's edge: the
// first two are the edge itself (a curtain hanging from it, so that where the
// ground's coarser patches leave the edge a little higher or lower, nothing
// shows through), the last well past any far clipping distance.
constexpr float kSkirtRings[] = {0, 0, 6, 20, 60, 160, 400, 1000, 2500, 6000};
constexpr float kSkirtCurtain = 4;
constexpr int kSkirtRingCount = int(sizeof(kSkirtRings) / sizeof(kSkirtRings[0]));
// Eight steps make nine directions per corner, 11.25 degrees apart, both end directions included.
constexpr int kSkirtCornerSteps = 8;

// The ground beyond the terrain, so that from anywhere on it there is ground
// to the horizon: rings around the edge, going out from the edge's heights,
// smoothed more the farther out they are, into low rolling hills; the square
// corners turn into arcs. Vertices as the ground's (position, normal, uv),
// in terrain-local units.
void BuildSkirt(const Terrain& terrain, const std::vector<glm::vec4>& sampleColors,
                std::vector<float>& vertices, std::vector<float>& colors, std::vector<uint32_t>& indices) {
  // Emptied before the checks, so that an early return leaves no skirt at all; DrawGround then
  // skips it by its zero count.
  vertices.clear();
  colors.clear();
  indices.clear();
  const int res = terrain.resolution();
  if (res < 2 || sampleColors.size() != size_t(res) * size_t(res)) return;
  const int step = 1;
  // One point of the loop around the terrain: the edge sample that gives its height and colour,
  // and the horizontal unit direction in which the rings move away from it.
  struct Edge {
    glm::ivec2 sample;
    glm::vec2 out;
  };
  std::vector<Edge> loop;
  auto side = [&](glm::ivec2 from, glm::ivec2 dir, glm::vec2 out) {
    // Both ends of the side are left out, because the corner arcs add those samples themselves.
    for (int i = step; i < res - 1; i += step) loop.push_back({from + dir * i, out});
  };
  auto corner = [&](glm::ivec2 at, glm::vec2 a, glm::vec2 b) {
    // The loop turns clockwise seen from above (angles from +x towards +z
    // fall): each corner's arc goes from its first outward direction down to its second.
    const float a0 = std::atan2(a.y, a.x);
    // Keeps the arc falling. Only the corner at sample (0, 0) needs it: from -90 degrees to (-1,
    // 0), which atan2 gives as +180, the turn would go 270 degrees the wrong way; -180 makes it a
    // quarter turn.
    float a1 = std::atan2(b.y, b.x);
    if (a1 > a0) a1 -= 2 * glm::pi<float>();
    // The corner's sample is repeated for each direction. In the rings at distance 0 these points
    // coincide and their triangles have no area; farther out they spread into the arc.
    for (int k = 0; k <= kSkirtCornerSteps; ++k) {
      const float t = a0 + (a1 - a0) * float(k) / kSkirtCornerSteps;
      loop.push_back({at, {std::cos(t), std::sin(t)}});
    }
  };
  const int e = res - 1;
  // The order of these eight calls makes one closed loop, with neighbours in the list being
  // neighbours on the edge. The smoothing and the triangles below both rely on that. For a
  // resolution of 33 the loop has 4 * 9 + 4 * 31 = 160 points.
  corner({0, e}, {-1, 0}, {0, 1});
  side({0, e}, {1, 0}, {0, 1});
  corner({e, e}, {0, 1}, {1, 0});
  side({e, e}, {0, -1}, {1, 0});
  corner({e, 0}, {1, 0}, {0, -1});
  side({e, 0}, {-1, 0}, {0, -1});
  corner({0, 0}, {0, -1}, {-1, 0});
  side({0, 0}, {0, 1}, {-1, 0});
  // The loop starts and ends on the left side (x = 0), going round by +z, +x and -z.
  const size_t n = loop.size();
  const glm::vec2 cell(terrain.size.x / float(e), terrain.size.z / float(e));
  std::vector<float> edgeHeight(n);
  for (size_t i = 0; i < n; ++i)
    edgeHeight[i] =
        terrain.heights()[size_t(loop[i].sample.y) * size_t(res) + size_t(loop[i].sample.x)] * terrain.size.y;
  const glm::vec2 centre(terrain.size.x * 0.5f, terrain.size.z * 0.5f);
  const glm::vec3 base = Rgb(terrain.color);
  for (int ring = 0; ring < kSkirtRingCount; ++ring) {
    const float r = kSkirtRings[ring];
    // Farther out, the edge's ups and downs are smoothed over more of it.
    const int window = std::min(int(n / 4), int(r / std::max(cell.x * float(step), 1e-3f)));
    // Zero up to the ring at 60 and full, 0.4 of the terrain's height, from 1500 on; the ring at
    // 400 gets about 14 percent of that. The ground close to the terrain therefore keeps the
    // edge's own heights.
    const float hills = terrain.size.y * 0.4f * glm::smoothstep(60.0f, 1500.0f, r);
    for (size_t i = 0; i < n; ++i) {
      float h = 0;
      // Averages the edge heights over `window` points to either side: with cells of 2 units, the
      // ring at 20 takes 10 each way, 21 in all. The window is at most a quarter of the loop, so k
      // + n stays positive before the cast to an unsigned type, and the remainder wraps round the
      // loop's end.
      for (int k = -window; k <= window; ++k) h += edgeHeight[(i + n + size_t(k + int(n))) % n];
      h /= float(2 * window + 1);
      const Edge& edge = loop[i];
      glm::vec2 at = glm::vec2(edge.sample) * cell + edge.out * r;
      // The angle is multiplied by whole numbers (3 and 7) below, so the waves meet where it jumps
      // from +pi to -pi. The wave factor stays within 0 to 1, so hills raise the ground and do not
      // lower it.
      const float angle = std::atan2(at.y - centre.y, at.x - centre.x);
      h +=
          hills * (0.5f + 0.3f * std::sin(angle * 3 + 1.3f) + 0.2f * std::sin(angle * 7 + 0.4f + r * 0.002f));
      // Ring 1 lies at the same place without the drop, so the strip between the first two rings
      // is the vertical curtain.
      if (ring == 0) h -= kSkirtCurtain;
      const glm::vec3 p(at.x, h, at.y);
      // The normal is straight up whatever the slope, and the texture coordinates run on past 0
      // and 1 from the terrain's own.
      vertices.insert(vertices.end(), {p.x, p.y, p.z, 0, 1, 0, p.x / terrain.size.x, p.z / terrain.size.z});
      const glm::vec4& edgeColor = sampleColors[size_t(edge.sample.y) * size_t(res) + size_t(edge.sample.x)];
      // Starts at the edge sample's own colour so that no seam shows, and reaches the terrain's
      // plain colour at 60 units; the ring at 20 is about a quarter of the way.
      const glm::vec3 c = glm::mix(glm::vec3(edgeColor), base, glm::smoothstep(0.0f, 60.0f, r));
      colors.insert(colors.end(), {c.r, c.g, c.b, 1});
    }
  }
  // Two triangles per loop point between a ring and the next. Adding n to an index gives the same
  // loop point one ring out, and the remainder joins the last point to the first.
  for (int ring = 0; ring + 1 < kSkirtRingCount; ++ring)
    for (size_t i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(size_t(ring) * n + i), b = uint32_t(size_t(ring) * n + (i + 1) % n);
      const uint32_t c = uint32_t(a + n), d = uint32_t(b + n);
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
}

}  // namespace

// With a tree distance of 200 and cards from 60, the band is 6: meshes fade over 60 to 66 and
// cards fade out over 190 to 200. With a tree distance of 50 instead, the band is 5, there are no
// cards, and the meshes fade over 45 to 50. Negative distances count as 0.
TreeRanges TreeRanges::For(float treeDistance, float impostorDistance) {
  TreeRanges r;
  const float far = std::max(treeDistance, 0.0f), near = std::max(impostorDistance, 0.0f);
  const float band = std::max(3.0f, 0.1f * std::min(near, far));
  // Cards are used only if some distance is left after the cross-fade. With cards from 60 and
  // trees to 62, the meshes simply carry on to 62.
  if (far > near + band) {
    r.meshFade = near;
    r.meshEnd = near + band;
    r.cards = true;
    r.cardEnd = far;
    // Held at or beyond the mesh fade's end, so that a card is fully faded in before it starts to
    // fade out.
    r.cardFade = std::max(r.meshEnd, far - std::max(3.0f, 0.05f * far));
  } else {
    r.meshEnd = far;
    r.meshFade = std::max(0.0f, far - band);
  }
  return r;
}

// Returns the terrain's GPU data, kept by object id and rebuilt when the terrain's revision
// changes. The order inside matters: samples, bounds and skirt come first because UpdateGround
// reads them, and the trees and their cards follow. A change of the head alone does not rebuild
// anything here.
SceneRenderer::TerrainGpu& SceneRenderer::TerrainData(const Terrain& terrain) {
  auto& slot = terrainGpu_[terrain.id()];
  if (!slot) slot = std::make_unique<TerrainGpu>();
  TerrainGpu& gpu = *slot;
  // The vertex array is tested too, since a new entry starts at revision 0 and could match a
  // terrain that was never uploaded.
  if (gpu.revision == terrain.revision() && gpu.ground.vao) return gpu;
  gpu.revision = terrain.revision();
  // Per height sample: its normal and its colour (by steepness), whatever the step of its patch.
  const int res = std::max(terrain.resolution(), 2);
  // The resolution is raised to at least 2 above, so the divisions by res - 1 below are never by
  // zero.
  gpu.sampleNormals.assign(size_t(res) * size_t(res), glm::vec3(0, 1, 0));
  gpu.sampleColors.assign(size_t(res) * size_t(res), glm::vec4(1));
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      float lx = terrain.size.x * float(x) / float(res - 1), lz = terrain.size.z * float(z) / float(res - 1);
      glm::vec3 n = terrain.NormalAtLocal(lx, lz);
      // Flat colour while the normal's y is 0.92 or more (slopes up to about 23 degrees), full
      // steep colour from about 0.753 down (about 41 degrees). A y of 0.82 gives a blend of 0.6.
      float steep = std::clamp((0.92f - n.y) * 6.0f, 0.0f, 1.0f);
      // A brightness between 0.92 and 1.08 that depends on the sample's index alone, so it does
      // not change between rebuilds or with the patch's step.
      float vary = 0.92f + 0.16f * Unit(Hash(uint32_t(z * res + x)));
      glm::vec3 c = glm::mix(Rgb(terrain.color), Rgb(terrain.steepColor), steep) * vary;
      gpu.sampleNormals[size_t(z * res + x)] = n;
      gpu.sampleColors[size_t(z * res + x)] = glm::vec4(c, 1);
    }
  const glm::ivec2 patches = terrain.patchCount();
  gpu.patchBounds.clear();
  const glm::vec3 origin = terrain.transform().position();
  for (int pz = 0; pz < patches.y; ++pz)
    for (int px = 0; px < patches.x; ++px) {
      // Built at step 1, the finest, just to measure it. The boxes are in world space, for culling
      // and for the distance to the head, while the vertices uploaded later stay local to the
      // terrain.
      TerrainPatch full = terrain.BuildPatch(px, pz, 1, {});
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (const glm::vec3& p : full.positions) {
        lo = glm::min(lo, p + origin);
        hi = glm::max(hi, p + origin);
      }
      gpu.patchBounds.emplace_back(lo, hi);
    }
  // An empty list differs from the steps UpdateGround works out, so the call below rebuilds the
  // buffers even if the head has not moved.
  gpu.patchSteps.clear();
  BuildSkirt(terrain, gpu.sampleColors, gpu.skirtVertices, gpu.skirtColors, gpu.skirtIndices);
  // The GL objects are made once and refilled on later revisions. An attribute pointer remembers
  // the buffer bound when it is set, so each bind has to come before its pointers; the element
  // buffer is remembered by the vertex array itself, so it is bound while that is.
  if (!gpu.ground.vao) {
    glGenVertexArrays(1, &gpu.ground.vao);
    glGenBuffers(1, &gpu.ground.vbo);
    glGenBuffers(1, &gpu.ground.ebo);
    glGenBuffers(1, &gpu.groundColors);
    glBindVertexArray(gpu.ground.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.ground.vbo);
    render_detail::MeshVertexLayout();
    glBindBuffer(GL_ARRAY_BUFFER, gpu.groundColors);
    // Location 7 holds the vertex colour: 0 to 2 are the mesh's own and 3 to 6 take the model
    // matrix, as DrawGround sets it.
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ground.ebo);
    glBindVertexArray(0);
  }
  UpdateGround(gpu, terrain, head_);

  // Trees: one instance list per prototype part.
  for (auto& t : gpu.trees) glDeleteBuffers(1, &t.buffer);
  gpu.trees.clear();
  for (size_t p = 0; p < terrain.treePrototypes.size(); ++p) {
    const TreePrototype& proto = terrain.treePrototypes[p];
    std::vector<Instance> trunks, crowns;
    // The lowest point of the trunk mesh, taken off below so that the trunk's foot stands on the
    // tree's position instead of the mesh's origin.
    const float trunkMin = Mesh(proto.mesh, 8).minY;
    for (const TreeInstance& tree : terrain.treeInstances) {
      if (tree.prototypeIndex != int(p)) continue;
      glm::vec3 base = origin + tree.position;
      glm::vec3 k(tree.widthScale, tree.heightScale, tree.widthScale);
      glm::mat4 placed = glm::translate(glm::mat4(1), base) *
                         glm::mat4_cast(glm::angleAxis(glm::radians(tree.rotation), glm::vec3(0, 1, 0)));
      // Read from right to left: lift the mesh to stand on 0, scale it, turn it, place it. The
      // lift has to come before the scale, as trunkMin is in unscaled mesh units.
      glm::mat4 trunk = placed * glm::scale(glm::mat4(1), proto.scale * k) *
                        glm::translate(glm::mat4(1), glm::vec3(0, -trunkMin, 0));
      trunks.push_back({trunk, Vec(proto.color)});
      if (proto.hasCrown) {
        // The crown's height follows the tree's height scale but not the crown's own scale,
        // because the move is applied after that scaling. Its mesh origin, not its lowest point,
        // lands at that height.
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
      // The world box of an instance is taken from the eight transformed corners of the mesh's
      // box, the bits of c choosing low or high per axis, so it also holds the mesh when turned.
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
      // SortIntoChunks reorders the items in place and its ranges refer to the new order, so the
      // upload has to come after it.
      TerrainGpu::TreeBatch batch{mesh, 0, SortIntoChunks(items, bounds, 32)};
      // A batch does not free its buffer itself: the deletion is done where the list is cleared
      // above and in the TerrainGpu destructor.
      glGenBuffers(1, &batch.buffer);
      glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size() * sizeof(Instance)), items.data(),
                   GL_STATIC_DRAW);
      gpu.trees.push_back(std::move(batch));
    };
    add(proto.mesh, trunks);
    if (proto.hasCrown) add(proto.crownMesh, crowns);
  }
  BakeCards(gpu, terrain);
  return gpu;
}

// Picks a step for each patch by its distance from the head and, if any of them differs from the
// last time, lays out the whole ground again: all patches, then the skirt, in one set of buffers.
// Needs the bounds, sample arrays and vertex array from TerrainData; without matching bounds or
// the vertex array it does nothing.
void SceneRenderer::UpdateGround(TerrainGpu& gpu, const Terrain& terrain, glm::vec3 head) {
  const glm::ivec2 count = terrain.patchCount();
  if (gpu.patchBounds.size() != size_t(count.x) * size_t(count.y) || !gpu.ground.vao) return;
  std::vector<int> steps(gpu.patchBounds.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto& [lo, hi] = gpu.patchBounds[i];
    // Clamping the head into the box gives the box's nearest point, so the distance is 0 for a
    // head inside the patch's box.
    steps[i] = TerrainPatchStep(glm::length(glm::clamp(head, lo, hi) - head), terrainDetailDistance_);
  }
  if (steps == gpu.patchSteps) return;
  gpu.patchSteps = steps;
  ++gpu.groundGeneration;
  ++stats_.groundRebuilds;
  // Step 0 stands for no neighbour, past the terrain's edge.
  auto stepAt = [&](int px, int pz) {
    return px < 0 || pz < 0 || px >= count.x || pz >= count.y ? 0 : steps[size_t(pz * count.x + px)];
  };
  const int res = terrain.resolution();
  std::vector<float> vertices;
  std::vector<float> colors;
  std::vector<uint32_t> indices;
  gpu.patches.clear();
  for (int pz = 0; pz < count.y; ++pz)
    for (int px = 0; px < count.x; ++px) {
      // The neighbours' steps go in the order -x, +x, -z, +z. When one patch changes its step, its
      // neighbours are built with the new value too, which is why the ground is not patched
      // piecemeal.
      const TerrainPatch patch = terrain.BuildPatch(
          px, pz, stepAt(px, pz),
          {stepAt(px - 1, pz), stepAt(px + 1, pz), stepAt(px, pz - 1), stepAt(px, pz + 1)});
      // A patch's indices count from its own first vertex, and a vertex is 8 floats, so this is
      // the number of vertices already laid out.
      const uint32_t base = uint32_t(vertices.size() / 8);
      for (size_t v = 0; v < patch.positions.size(); ++v) {
        const glm::vec3& p = patch.positions[v];
        // Normal and colour come from the full-resolution sample under the vertex, so its shading
        // stays the same when the patch's step changes.
        const size_t at = size_t(patch.samples[v].y) * size_t(res) + size_t(patch.samples[v].x);
        const glm::vec3& n = gpu.sampleNormals[at];
        const glm::vec4& c = gpu.sampleColors[at];
        vertices.insert(vertices.end(),
                        {p.x, p.y, p.z, n.x, n.y, n.z, p.x / terrain.size.x, p.z / terrain.size.z});
        colors.insert(colors.end(), {c.r, c.g, c.b, c.a});
      }
      const auto& [lo, hi] = gpu.patchBounds[size_t(pz * count.x + px)];
      // For the ground, a chunk's `first` and `count` are in indices, not instances. Patches are
      // stored without gaps in this order, which lets AppendRuns join neighbours into one draw.
      gpu.patches.push_back({lo, hi, GLint(indices.size()), GLsizei(patch.indices.size())});
      for (uint32_t i : patch.indices) indices.push_back(base + i);
    }
  {
    const uint32_t base = uint32_t(vertices.size() / 8);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t v = 0; v + 8 <= gpu.skirtVertices.size(); v += 8) {
      // Moved to world space for the culling box only; the vertices are appended in local units.
      // With an empty skirt the box stays inside out, but the count of 0 keeps it from being used.
      const glm::vec3 p =
          glm::vec3(gpu.skirtVertices[v], gpu.skirtVertices[v + 1], gpu.skirtVertices[v + 2]) +
          terrain.transform().position();
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    gpu.skirt = {lo, hi, GLint(indices.size()), GLsizei(gpu.skirtIndices.size())};
    vertices.insert(vertices.end(), gpu.skirtVertices.begin(), gpu.skirtVertices.end());
    colors.insert(colors.end(), gpu.skirtColors.begin(), gpu.skirtColors.end());
    for (uint32_t i : gpu.skirtIndices) indices.push_back(base + i);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.ground.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.groundColors);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colors.size() * sizeof(float)), colors.data(), GL_DYNAMIC_DRAW);
  // The element buffer binding belongs to the bound vertex array, so the ground's own is bound
  // first; otherwise another mesh would end up with these indices.
  glBindVertexArray(gpu.ground.vao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ground.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  gpu.ground.count = GLsizei(indices.size());
}

void SceneRenderer::DrawGround(TerrainGpu& gpu, const Terrain& terrain, bool shadowPass,
                               const Frustum& frustum) {
  glBindVertexArray(gpu.ground.vao);
  // The mesh is in terrain-local units, like the trees and the grass: it starts at the node's position.
  const glm::mat4 m = glm::translate(glm::mat4(1), terrain.transform().position());
  // With their arrays off, locations 3 to 6 read one constant value for the whole draw, so the
  // ground gets a single model matrix where instanced meshes have one per instance.
  for (int i = 0; i < 4; ++i) {
    glDisableVertexAttribArray(GLuint(3 + i));
    glVertexAttrib4fv(GLuint(3 + i), glm::value_ptr(m[i]));
  }
  // With prepared views, the frame's shared frustum is used and the patches chosen are the same
  // for both eyes. The shadow pass has to use the light's frustum, as casters outside the view can
  // still throw shadows into it.
  const bool shared = viewsPrepared_ && !shadowPass;
  const Frustum& f = shared ? cull_ : frustum;
  GLint runFirst = 0;
  GLsizei runCount = 0;
  // Draws the current index range. The offset is in bytes, hence the index size; an empty range
  // makes no call.
  auto flush = [&] {
    if (runCount <= 0) return;
    glDrawElements(GL_TRIANGLES, runCount, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(runFirst) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += size_t(runCount / 3);
  };
  // The patches seen, in runs that take in the unseen ones between them up to the bridge.
  std::vector<ChunkRole>& roles = scratchRoles_;
  roles.assign(gpu.patches.size(), ChunkRole::Unseen);
  for (size_t i = 0; i < gpu.patches.size(); ++i)
    if (f.Sees(gpu.patches[i].lo, gpu.patches[i].hi)) roles[i] = ChunkRole::Near;
  // The ground has no near and far meshes and no order to keep, so all distances are 0.
  scratchDistances_.assign(gpu.patches.size(), 0);
  scratchRuns_.clear();
  // The bridge is in the chunks' unit, here indices: 3 * 12000 = 36000.
  AppendRuns(gpu.patches, roles, scratchDistances_, ChunkRole::Near, 3 * render_detail::kBridgeTriangles,
             scratchRuns_);
  for (const Run& r : scratchRuns_) {
    runFirst = r.first;
    runCount = r.count;
    flush();
  }
  // The far ground: never a shadow caster, seen from either side of its rings.
  if (!shadowPass && gpu.skirt.count > 0 && f.Sees(gpu.skirt.lo, gpu.skirt.hi)) {
    // The skirt is one range, drawn whole or not at all.
    runFirst = gpu.skirt.first;
    runCount = gpu.skirt.count;
    // Remembers whether culling was on, so that it is put back just as the caller had it.
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    flush();
    if (cull) glEnable(GL_CULL_FACE);
  }
}

// Measures each prototype, draws it into its own cell of a colour and a normal atlas, then builds
// one card instance per tree with the measured sizes. It runs within TerrainData, possibly in the
// middle of a pass, so it saves the target, program, viewport, culling and scissor and puts them
// back.
void SceneRenderer::BakeCards(TerrainGpu& gpu, const Terrain& terrain) {
  // The old buffer goes first, so that a terrain left without trees returns below with a buffer of
  // 0, which DrawCards takes as no cards.
  glDeleteBuffers(1, &gpu.cardBuffer);
  gpu.cardBuffer = 0;
  gpu.cardChunks.clear();
  const size_t protos = terrain.treePrototypes.size();
  if (protos == 0 || terrain.treeInstances.empty()) return;
  // Each prototype unrotated and unscaled: its trunk and crown, and the box that holds them
  // turned any way about the vertical (the card stands for every rotation).
  struct Part {
    PrimitiveMesh mesh;
    glm::mat4 model;
    glm::vec4 color;
  };
  std::vector<std::vector<Part>> parts(protos);
  // The half width starts at 0.1 and can only grow, so the projection below never divides by 0.
  std::vector<float> half(protos, 0.1f), bottom(protos, 0), top(protos, 0.1f);
  for (size_t p = 0; p < protos; ++p) {
    const TreePrototype& proto = terrain.treePrototypes[p];
    const float trunkMin = Mesh(proto.mesh, 8).minY;
    parts[p].push_back(
        {proto.mesh,
         glm::scale(glm::mat4(1), proto.scale) * glm::translate(glm::mat4(1), glm::vec3(0, -trunkMin, 0)),
         Vec(proto.color)});
    if (proto.hasCrown)
      parts[p].push_back({proto.crownMesh,
                          glm::translate(glm::mat4(1), glm::vec3(0, proto.crownHeight, 0)) *
                              glm::scale(glm::mat4(1), proto.crownScale),
                          Vec(proto.crownColor)});
    bottom[p] = 1e9f;
    top[p] = -1e9f;
    for (const Part& part : parts[p]) {
      const GpuMesh& shape = Mesh(part.mesh, 8);
      for (int c = 0; c < 8; ++c) {
        glm::vec3 corner(c & 1 ? shape.hi.x : shape.lo.x, c & 2 ? shape.hi.y : shape.lo.y,
                         c & 4 ? shape.hi.z : shape.lo.z);
        glm::vec3 w = glm::vec3(part.model * glm::vec4(corner, 1));
        // The distance of the corner from the vertical axis: a corner at x 3, z 4 gives 5, a
        // radius that holds it at any rotation.
        half[p] = std::max(half[p], std::sqrt(w.x * w.x + w.z * w.z));
        bottom[p] = std::min(bottom[p], w.y);
        top[p] = std::max(top[p], w.y);
      }
    }
  }
  constexpr int kCellW = 128, kCellH = 256;
  // The cells lie side by side: three prototypes make an atlas 384 wide and 256 high.
  const int width = kCellW * int(protos);
  GLint savedFbo = 0, savedProgram = 0, savedViewport[4];
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFbo);
  glGetIntegerv(GL_CURRENT_PROGRAM, &savedProgram);
  glGetIntegerv(GL_VIEWPORT, savedViewport);
  const GLboolean savedCull = glIsEnabled(GL_CULL_FACE), savedScissor = glIsEnabled(GL_SCISSOR_TEST);
  // The texture names are reused across rebuilds, but the storage is set anew because its width
  // depends on the number of prototypes. At the last mip level, 4, a cell is still 8 by 16 texels.
  auto texture = [&](GLuint& tex) {
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, kCellH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Few levels: the cells stay apart in the smallest ones.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4);
  };
  texture(gpu.cardAtlas);
  texture(gpu.cardNormals);
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, kCellH);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.cardAtlas, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, gpu.cardNormals, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, buffers);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  bake_.Use();
  for (size_t p = 0; p < protos; ++p) {
    glViewport(int(p) * kCellW, 0, kCellW, kCellH);
    // Clears ignore the viewport but obey the scissor; without it, clearing one cell would wipe
    // the cells drawn before.
    glEnable(GL_SCISSOR_TEST);
    glScissor(int(p) * kCellW, 0, kCellW, kCellH);
    // The empty texels take the crown's colour, so that the filtered edges do not darken.
    const glm::vec4 edge = parts[p].back().color;
    const GLfloat clearAlbedo[4] = {edge.r, edge.g, edge.b, 0}, clearNormal[4] = {0.5f, 0.5f, 1, 0};
    glClearBufferfv(GL_COLOR, 0, clearAlbedo);
    glClearBufferfv(GL_COLOR, 1, clearNormal);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Seen from +z: x across the cell, y up it; nearer (larger z) is in front.
    const float h = half[p], lo = bottom[p], hi = top[p];
    glm::mat4 proj(1);
    // Maps x from -h..h and y from lo..hi to -1..1: at y = hi, (2hi - hi - lo) / (hi - lo) = 1.
    // The z scale is negative so that z = +h gets the smallest depth and wins the depth test.
    proj[0][0] = 1 / h;
    proj[1][1] = 2 / (hi - lo);
    proj[3][1] = -(hi + lo) / (hi - lo);
    proj[2][2] = -1 / h;
    glUniformMatrix4fv(bake_["uViewProj"], 1, GL_FALSE, glm::value_ptr(proj));
    for (const Part& part : parts[p]) DrawOne(Mesh(part.mesh, 8), part.model, part.color);
  }
  // The mip levels are made from the finished cells, so this has to follow the whole loop.
  for (GLuint tex : {gpu.cardAtlas, gpu.cardNormals}) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFbo));
  glUseProgram(GLuint(savedProgram));
  glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
  // Both are off at this point, so they only need turning on again if they were on before.
  if (savedCull) glEnable(GL_CULL_FACE);
  if (savedScissor) glEnable(GL_SCISSOR_TEST);

  // One card per tree: base and width, then height, bottom and the prototype's cell.
  const glm::vec3 origin = terrain.transform().position();
  std::vector<Instance> cards;
  std::vector<std::pair<glm::vec3, glm::vec3>> bounds;
  for (const TreeInstance& tree : terrain.treeInstances) {
    // A tree whose index has no prototype gets no card, just as it gets no mesh in TerrainData.
    if (tree.prototypeIndex < 0 || size_t(tree.prototypeIndex) >= protos) continue;
    const size_t p = size_t(tree.prototypeIndex);
    const glm::vec3 base = origin + tree.position;
    const float w = 2 * half[p] * tree.widthScale;
    Instance card{glm::mat4(0), glm::vec4(0)};
    // The matrix is only a container here: reusing Instance lets the cards go through
    // SortIntoChunks and DrawInstanced as meshes do. Column 0 is the base and width; column 1 is
    // the height, the bottom's offset and the cell's left and right edge in the atlas, such as
    // 0.25 and 0.5 for prototype 1 of 4.
    card.model[0] = glm::vec4(base, w);
    card.model[1] = glm::vec4((top[p] - bottom[p]) * tree.heightScale, bottom[p] * tree.heightScale,
                              float(p) / float(protos), float(p + 1) / float(protos));
    cards.push_back(card);
    const glm::vec3 r(half[p] * tree.widthScale, 0, half[p] * tree.widthScale);
    bounds.emplace_back(base - r + glm::vec3(0, bottom[p] * tree.heightScale, 0),
                        base + r + glm::vec3(0, top[p] * tree.heightScale, 0));
  }
  gpu.cardChunks = SortIntoChunks(cards, bounds, 32);
  glGenBuffers(1, &gpu.cardBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.cardBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cards.size() * sizeof(Instance)), cards.data(), GL_STATIC_DRAW);
}

// Draws the cards whose chunks overlap the card range, in as few runs as AppendRuns can make. It
// returns before touching any GL state when there is nothing to draw.
void SceneRenderer::DrawCards(TerrainGpu& gpu, const TreeRanges& ranges, const Frustum& frustum) {
  if (!gpu.cardBuffer || gpu.cardChunks.empty()) return;
  const auto& visible = Visible(gpu.cardChunks, frustum, currentView_.eye, false);
  // Both eyes measure from the one head, so a tree is at the same point of its fade in each of
  // them.
  const glm::vec3 from = viewsPrepared_ ? head_ : currentView_.eye;
  // The chunks that reach past where cards begin, and not wholly past where they end; the
  // unseen ones between them may join their runs, the seen ones out of range may not.
  std::vector<ChunkRole>& roles = scratchRoles_;
  roles.assign(gpu.cardChunks.size(), ChunkRole::Unseen);
  size_t drawn = 0;
  for (const auto& [nearest, c] : visible) {
    const size_t i = size_t(c - gpu.cardChunks.data());
    // A seen chunk is barred until it passes both distance tests, since bridging it would put
    // cards on screen that are out of range.
    roles[i] = ChunkRole::Barred;
    if (nearest > ranges.cardEnd) continue;
    // The box's farthest corner from the head, chosen axis by axis: with the head at x 0 and a box
    // from -10 to 4, it takes -10.
    glm::vec3 farthest(std::abs(c->lo.x - from.x) > std::abs(c->hi.x - from.x) ? c->lo.x : c->hi.x,
                       std::abs(c->lo.y - from.y) > std::abs(c->hi.y - from.y) ? c->lo.y : c->hi.y,
                       std::abs(c->lo.z - from.z) > std::abs(c->hi.z - from.z) ? c->lo.z : c->hi.z);
    // Even the farthest point is closer than where cards start to appear, so the whole chunk is
    // still shown as meshes.
    if (glm::length(farthest - from) < ranges.meshFade) continue;
    roles[i] = ChunkRole::Near;
    // Counts the chunks in range only; unseen ones drawn as part of a run are not added.
    drawn += size_t(c->count);
  }
  scratchDistances_.assign(gpu.cardChunks.size(), 0);
  std::vector<Run>& runs = scratchRuns_;
  runs.clear();
  AppendRuns(gpu.cardChunks, roles, scratchDistances_, ChunkRole::Near, BridgeFor(cardMesh_.count), runs);
  if (runs.empty()) return;
  card_->Use();
  SetSunUniforms(*card_);
  SetFogUniforms(*card_, currentView_);
  const glm::mat4 vp = currentView_.projection * currentView_.view;
  glUniformMatrix4fv((*card_)["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniform3fv((*card_)["uFadeFrom"], 1, glm::value_ptr(from));
  glUniform4f((*card_)["uCardFade"], ranges.meshFade, ranges.meshEnd, ranges.cardFade, ranges.cardEnd);
  glUniform1i((*card_)["uAtlas"], 2);
  glUniform1i((*card_)["uNormals"], 3);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, gpu.cardAtlas);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, gpu.cardNormals);
  // Unit 0 is made active again so that later texture binds do not land on the cards' units.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  for (const Run& r : runs) DrawInstanced(cardMesh_, gpu.cardBuffer, r.count, r.first);
  glEnable(GL_CULL_FACE);
  stats_.impostors += drawn;
}

// Lays the grass out on a fixed lattice over the terrain, keeping or dropping each site by its
// hash. A site's outcome depends on its place and not on the head's path, so clumps in both the
// old and new layout stay where they are.
void SceneRenderer::UpdateGrass(TerrainGpu& gpu, const Terrain& terrain, glm::vec3 eye) {
  const float density = std::clamp(terrain.detailObjectDensity, 0.0f, 1.0f) * detailDensityScale_;
  const float distance = std::max(0.0f, std::min(terrain.detailObjectDistance, detailDistanceCap_));
  const glm::vec3 origin = terrain.transform().position();
  const glm::vec3 local = eye - origin;
  // Rebuilt when the head enters another cell or the settings change.
  const glm::ivec2 cell = DetailCellAt(local);
  // Exact comparison of the floats is fine: they are compared with stored results of the same
  // calculation, which repeats exactly while the settings stay the same.
  if (cell == gpu.grassCell && density == gpu.grassDensity && distance == gpu.grassDistance &&
      detailEdgeDensity_ == gpu.grassEdge && gpu.grassRevision == terrain.revision())
    return;
  gpu.grassEdge = detailEdgeDensity_;
  gpu.grassCell = cell;
  gpu.grassDensity = density;
  gpu.grassDistance = distance;
  gpu.grassRevision = terrain.revision();
  ++stats_.grassRebuilds;
  std::vector<Instance> items;
  // Distances are measured from the middle of the cell rather than from the head, so the layout
  // holds for the whole cell.
  const glm::vec2 centre((float(cell.x) + 0.5f) * kDetailCellSize, (float(cell.y) + 0.5f) * kDetailCellSize);
  if (density > 0 && distance > 0) {
    for (size_t p = 0; p < terrain.detailPrototypes.size(); ++p) {
      const DetailPrototype& proto = terrain.detailPrototypes[p];
      if (proto.perSquareUnit <= 0) continue;
      // One lattice site per clump: 4 per square unit puts the sites 0.5 apart.
      const float spacing = 1.0f / std::sqrt(proto.perSquareUnit);
      // Site numbers count from the terrain's corner, not from the head, so a site hashes the same
      // from every cell. The range is cut to the terrain.
      int x0 = int(std::floor(std::max(0.0f, centre.x - distance) / spacing));
      int x1 = int(std::ceil(std::min(terrain.size.x, centre.x + distance) / spacing));
      int z0 = int(std::floor(std::max(0.0f, centre.y - distance) / spacing));
      int z1 = int(std::ceil(std::min(terrain.size.z, centre.y + distance) / spacing));
      for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
          uint32_t h = Hash(uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u ^ uint32_t(p + 1) * 83492791u);
          // The same clumps stay as the density falls: each has a fixed rank in 0..1.
          const float rank = Unit(h);
          if (rank >= density) continue;
          // Each hash is made from the last, giving further values without changing the rank. Two
          // of them shift the clump within its site, which hides the lattice.
          uint32_t h2 = Hash(h), h3 = Hash(h2), h4 = Hash(h3);
          float lx = (float(x) + Unit(h2)) * spacing, lz = (float(z) + Unit(h3)) * spacing;
          glm::vec2 d(lx - centre.x, lz - centre.y);
          const float d2 = d.x * d.x + d.y * d.y;
          if (d2 > distance * distance) continue;
          // Thinner towards the edge, by the same ranks, so that walking in only adds clumps.
          const float out = std::clamp((std::sqrt(d2) / distance - 0.3f) / 0.7f, 0.0f, 1.0f);
          // Full density up to 30 percent of the distance, then falling to the edge density. At 65
          // percent, `out` is 0.5; with density 1 and edge density 0.2, ranks below 0.6 stay.
          if (rank >= density * (1 - out * (1 - detailEdgeDensity_))) continue;
          // The last site can straddle the far edge, and the shift may carry its clump beyond it;
          // the near edge cannot be crossed, as the shift is never negative.
          if (lx > terrain.size.x || lz > terrain.size.z) continue;
          // No grass on slopes steeper than about 37 degrees.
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
    // Turning does not change a column's length, so column 0 gives back the clump's width and
    // column 1 its height; both are widened by a factor for the box.
    float r = glm::length(glm::vec3(it.model[0])) * 0.7f, h = glm::length(glm::vec3(it.model[1])) * 1.2f;
    bounds.emplace_back(at - glm::vec3(r, 0, r), at + glm::vec3(r, h, r));
  }
  // Areas of 8 units against 32 for the trees. As there, the sort has to come before the upload.
  gpu.grassChunks = SortIntoChunks(items, bounds, 8);
  if (!gpu.grassBuffer) glGenBuffers(1, &gpu.grassBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.grassBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size() * sizeof(Instance)), items.data(), GL_DYNAMIC_DRAW);
  gpu.grassCount = GLsizei(items.size());
}

// In the shadow pass, draws the tree meshes and the ground; in a view, trees, cards, grass and
// then the ground. It counts on the pass's program being in use already, as it binds one itself
// only after the trees have switched away from it.
void SceneRenderer::DrawTerrain(const Terrain& terrain, bool shadowPass, glm::vec3 eye,
                                const Frustum& frustum) {
  gl::Program& program = shadowPass ? depth_ : *lit_;
  TerrainGpu& gpu = TerrainData(terrain);
  // Trees stand out to the terrain's tree distance, shortened by the quality level; each
  // fades by its own distance, and past the level's card distance its card takes over.
  const float treeDistance = std::max(0.0f, terrain.treeDistance) * treeDistanceScale_;
  // Casters neither fade nor turn into cards: the meshes go out to the full tree distance, the
  // 5-sided ones beyond 60. Grass is left out.
  if (shadowPass) {
    for (auto& batch : gpu.trees)
      DrawChunks(Mesh(batch.mesh, 8), batch.buffer, batch.chunks, frustum, &Mesh(batch.mesh, 5), eye, 60,
                 treeDistance, true);
    DrawGround(gpu, terrain, true, frustum);
    return;
  }
  const TreeRanges ranges = TreeRanges::For(treeDistance, impostorDistance_);
  if (!gpu.trees.empty()) {
    treeLit_->Use();
    glUniform3fv((*treeLit_)["uFadeFrom"], 1, glm::value_ptr(viewsPrepared_ ? head_ : eye));
    glUniform2f((*treeLit_)["uFade"], ranges.meshFade, ranges.meshEnd);
    glUniform1i((*treeLit_)["uReceiveShadows"], 1);
    for (auto& batch : gpu.trees) {
      // Far trees need fewer sides; both meshes share bounds, so placement is the same.
      size_t drawn =
          DrawChunks(Mesh(batch.mesh, 8), batch.buffer, batch.chunks, frustum, &Mesh(batch.mesh, 5), eye,
                     std::min(60.0f, ranges.meshFade * 0.7f), ranges.meshEnd, false);
      // Trunks and crowns are separate batches, so a tree with a crown counts twice.
      stats_.treeInstances += drawn;
    }
    if (ranges.cards) DrawCards(gpu, ranges, frustum);
    // The trees and cards left their own programs bound; the uniform set next would go to the
    // wrong one without this.
    program.Use();
  }
  glUniform1i(program["uReceiveShadows"], 1);
  glDisable(GL_CULL_FACE);
  // No distance limit is passed, because UpdateGrass already lays out nothing beyond the grass
  // distance.
  stats_.grassInstances += DrawChunks(grassMesh_, gpu.grassBuffer, gpu.grassChunks, frustum);
  glEnable(GL_CULL_FACE);
  // The ground goes last: most of it is hidden behind grass and trees, which the depth test then skips.
  DrawGround(gpu, terrain, false, frustum);
}

}  // namespace solvane
