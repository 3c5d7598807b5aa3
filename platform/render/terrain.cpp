/*
 * Produces a terrain's height grid, from an image or from noise, and derives ground queries,
 * colliders and drawable patches from it. Both sources end in SetHeights, which stores the grid,
 * puts the trees back on the ground, raises the revision and refreshes the colliders. Heights are
 * kept unscaled and multiplied by size.y when read. Tree edits first make sure that heights exist,
 * then rebuild the tree collider. BuildPatch only reads the grid, and bends its borders to match
 * coarser neighbours.
 */
#include "platform/render/terrain.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/log.h"
#include "platform/core/noise.h"
#include "platform/physics/collider.h"
#include "platform/physics/tree_collider.h"
#include "platform/render/image.h"
#include "platform/scene/asset_ref.h"
#include "platform/scene/scene_node.h"
#include "platform/scene/transform.h"

using solvane::DetailPrototype;
using solvane::TreeInstance;
using solvane::TreePrototype;

SOLVANE_RECORD(TreePrototype) {
  r.Field("mesh", &TreePrototype::mesh);
  r.Field("color", &TreePrototype::color);
  r.Field("scale", &TreePrototype::scale);
  r.Field("hasCrown", &TreePrototype::hasCrown);
  r.Field("crownMesh", &TreePrototype::crownMesh);
  r.Field("crownColor", &TreePrototype::crownColor);
  r.Field("crownScale", &TreePrototype::crownScale);
  r.Field("crownHeight", &TreePrototype::crownHeight);
}

SOLVANE_RECORD(TreeInstance) {
  r.Field("position", &TreeInstance::position);
  r.Field("prototypeIndex", &TreeInstance::prototypeIndex);
  r.Field("heightScale", &TreeInstance::heightScale);
  r.Field("widthScale", &TreeInstance::widthScale);
  r.Field("rotation", &TreeInstance::rotation);
}

SOLVANE_RECORD(DetailPrototype) {
  r.Field("color", &DetailPrototype::color);
  r.Field("minHeight", &DetailPrototype::minHeight);
  r.Field("maxHeight", &DetailPrototype::maxHeight);
  r.Field("width", &DetailPrototype::width);
  r.Field("perSquareUnit", &DetailPrototype::perSquareUnit);
}

namespace solvane {

// Floor keeps cells equally wide across zero: a position just below 0 falls in cell -1, where a
// plain cast would put it in cell 0.
glm::ivec2 DetailCellAt(glm::vec3 local) {
  return {int(std::floor(local.x / kDetailCellSize)), int(std::floor(local.z / kDetailCellSize))};
}

SOLVANE_REGISTER(Terrain) {
  t.Field("size", &Terrain::size);
  t.Field("heightmapResolution", &Terrain::heightmapResolution);
  t.Field("seed", &Terrain::seed);
  t.Field("noiseScale", &Terrain::noiseScale);
  t.Field("octaves", &Terrain::octaves);
  t.Field("heightmapPath", &Terrain::heightmapPath);
  t.Field("color", &Terrain::color);
  t.Field("steepColor", &Terrain::steepColor);
  t.Field("detailObjectDensity", &Terrain::detailObjectDensity);
  t.Field("detailObjectDistance", &Terrain::detailObjectDistance);
  t.Field("treeDistance", &Terrain::treeDistance);
  t.Field("treePrototypes", &Terrain::treePrototypes);
  t.Field("treeInstances", &Terrain::treeInstances);
  t.Field("detailPrototypes", &Terrain::detailPrototypes);
}

// Heights that were set earlier are kept, so the collider update is repeated here for a grid that
// arrived before the node did.
void Terrain::Awake() {
  EnsureHeights();
  UpdateCollider();
}

// Announces edits made directly to the fields. It does not regenerate heights, so new noise
// settings or a new height map path need Generate.
void Terrain::MarkChanged() {
  ++revision_;
  UpdateCollider();
}

void Terrain::UpdateCollider() {
  // SetHeights may run on a terrain without a node; the collider then waits for a later call.
  if (!node_ || heights_.empty()) return;
  auto* collider = GetComponent<TerrainCollider>();
  if (!collider) collider = node_->AddComponent<TerrainCollider>();
  collider->size = size;
  collider->SetHeights(resolution_, heights_);
  UpdateTreeCollider();
}

namespace {

ColliderPart::Shape PartOf(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Sphere:
      return ColliderPart::Shape::Sphere;
    case PrimitiveMesh::Capsule:
      return ColliderPart::Shape::Capsule;
    case PrimitiveMesh::Cylinder:
      return ColliderPart::Shape::Cylinder;
    case PrimitiveMesh::Cone:
      return ColliderPart::Shape::Cone;
    // The remaining meshes, Box, Plane and Quad, all collide as boxes.
    default:
      return ColliderPart::Shape::Box;
  }
}

// The extent of a built-in mesh at scale 1 (a cylinder and a capsule are 2 tall, the others 1).
glm::vec3 MeshSize(PrimitiveMesh mesh) {
  return mesh == PrimitiveMesh::Cylinder || mesh == PrimitiveMesh::Capsule ? glm::vec3(1, 2, 1)
                                                                           : glm::vec3(1);
}

}  // namespace

void Terrain::UpdateTreeCollider() {
  if (!node_ || heights_.empty()) return;
  auto* collider = GetComponent<TreeCollider>();
  // An existing collider is still updated when the list is empty, otherwise the shapes of removed
  // trees would remain.
  if (treeInstances.empty() && !collider) return;
  if (!collider) collider = node_->AddComponent<TreeCollider>();
  // Each tree as it is drawn: the trunk standing on the ground, the crown around its centre.
  std::vector<ColliderPart> parts;
  parts.reserve(treeInstances.size() * 2);
  for (const TreeInstance& tree : treeInstances) {
    // A tree whose prototype does not exist is skipped and gets no collision shape.
    if (tree.prototypeIndex < 0 || size_t(tree.prototypeIndex) >= treePrototypes.size()) continue;
    const TreePrototype& proto = treePrototypes[size_t(tree.prototypeIndex)];
    const glm::vec3 k(tree.widthScale, tree.heightScale, tree.widthScale);
    const glm::vec3 trunk = MeshSize(proto.mesh) * proto.scale * k;
    // The tree's position is its foot, so the trunk's centre is raised by half its height. A
    // cylinder with prototype scale 1 and heightScale 2 is 4 tall and centred 2 above the ground.
    parts.push_back({PartOf(proto.mesh), tree.position + glm::vec3(0, trunk.y * 0.5f, 0), trunk});
    if (proto.hasCrown)
      parts.push_back({PartOf(proto.crownMesh),
                       tree.position + glm::vec3(0, proto.crownHeight * tree.heightScale, 0),
                       MeshSize(proto.crownMesh) * proto.crownScale * k});
  }
  collider->SetParts(std::move(parts));
}

void Terrain::EnsureHeights() {
  if (heights_.empty()) Generate();
}

// Noise is the fallback when the path is empty, rejected or fails to load. A loaded file sets the
// resolution from its own width, not from heightmapResolution.
void Terrain::Generate() {
  if (!heightmapPath.empty()) {
    if (!IsSafeAssetPath(heightmapPath))
      Log::Error("Terrain: height map '{}' is not a path inside the assets folder", heightmapPath);
    else if (LoadHeightmap(AssetRef(AssetKind::Texture, heightmapPath).FullPath()))
      return;
  }
  GenerateFromNoise();
}

void Terrain::GenerateFromNoise() {
  const int res = std::clamp(heightmapResolution, 2, 4097);
  // The noise repeats every 256 units, so the seed picks an offset inside one period.
  uint32_t h = uint32_t(seed) * 2654435761u;
  // Both offsets come from one hash, as hundredths from 0 to 255.99. Seed 1 hashes to 2654435761,
  // which gives 229.61 for x and 12.88 for z.
  const float ox = float(h % 25600u) / 100.0f, oz = float((h / 25600u) % 25600u) / 100.0f;
  std::vector<float> out(size_t(res) * size_t(res));
  float lo = 1e9f, hi = -1e9f;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      float wx = size.x * float(x) / float(res - 1), wz = size.z * float(z) / float(res - 1);
      float v = 0, amp = 1, freq = noiseScale, total = 0;
      // Each octave has half the strength and twice the frequency of the one before. Dividing by
      // the summed strengths gives a weighted mean; for three octaves the sum is 1.75.
      for (int o = 0; o < std::max(octaves, 1); ++o) {
        v += amp * PerlinNoise(wx * freq + ox, wz * freq + oz);
        total += amp;
        amp *= 0.5f;
        freq *= 2;
      }
      v /= total;
      out[size_t(z) * size_t(res) + size_t(x)] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // Stretch to the full height range so `size.y` means what it says.
  const float span = hi - lo > 1e-6f ? hi - lo : 1;
  for (float& v : out) v = (v - lo) / span;
  SetHeights(res, std::move(out));
}

bool Terrain::LoadHeightmap(const std::string& path) {
  int w = 0, hgt = 0;
  std::vector<float> levels;
  if (!LoadGreyLevels(path, w, hgt, levels)) return false;
  if (w != hgt || w < 2) {
    Log::Error("Height map '{}' must be square (it is {}x{})", path, w, hgt);
    return false;
  }
  // ImageData rows run top to bottom; terrain rows run along +z from the near edge.
  std::vector<float> flipped(levels.size());
  // In a 3x3 image, terrain row 0 is copied from image row 2, and row 2 from image row 0.
  for (int z = 0; z < w; ++z)
    std::copy_n(levels.begin() + ptrdiff_t(size_t(w - 1 - z) * size_t(w)), w,
                flipped.begin() + ptrdiff_t(size_t(z) * size_t(w)));
  SetHeights(w, std::move(flipped));
  return true;
}

// A grid of the wrong size is refused before anything changes, so the old heights stay in use. The
// resolution and heights must be stored before the trees are moved, because HeightAtLocal reads
// both.
void Terrain::SetHeights(int res, std::vector<float> heights) {
  if (res < 2 || heights.size() != size_t(res) * size_t(res)) {
    Log::Error("Terrain: {} height samples do not make a {}x{} grid", heights.size(), res, res);
    return;
  }
  resolution_ = res;
  heights_ = std::move(heights);
  for (TreeInstance& t : treeInstances) t.position.y = HeightAtLocal(t.position.x, t.position.z);
  ++revision_;
  UpdateCollider();
}

// Positions outside the terrain are clamped to its nearest edge, and a terrain without heights
// reads as 0.
float Terrain::HeightAtLocal(float x, float z) const {
  if (heights_.empty()) return 0;
  const int res = resolution_;
  float fx = std::clamp(x / std::max(size.x, 1e-6f), 0.0f, 1.0f) * float(res - 1);
  float fz = std::clamp(z / std::max(size.z, 1e-6f), 0.0f, 1.0f) * float(res - 1);
  // The cell index stops at res - 2 so that a next sample exists. With 5 samples, the far edge
  // gives fx = 4, which becomes cell 3 with fraction 1.
  int x0 = std::min(int(fx), res - 2), z0 = std::min(int(fz), res - 2);
  return TriangleHeight(heights_, res, x0, z0, fx - float(x0), fz - float(z0)) * size.y;
}

// Compares heights one sample spacing to either side. If the ground rises by 2 * e across that
// distance along x, the normal is (-1, 1, 0) normalized.
glm::vec3 Terrain::NormalAtLocal(float x, float z) const {
  const float e = std::max(size.x, size.z) / float(std::max(resolution_ - 1, 1));
  float hx = HeightAtLocal(x + e, z) - HeightAtLocal(x - e, z);
  float hz = HeightAtLocal(x, z + e) - HeightAtLocal(x, z - e);
  return glm::normalize(glm::vec3(-hx, 2 * e, -hz));
}

// Only the node's position is taken off, not its rotation or scale. The result is measured from
// the node's own y, which is not added back.
float Terrain::SampleHeight(const glm::vec3& worldPosition) const {
  glm::vec3 origin = node_ ? transform().position() : glm::vec3(0);
  return HeightAtLocal(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

// Every call rebuilds the collision shapes of all trees, so SetTreeInstances is cheaper for adding
// many at once.
void Terrain::AddTreeInstance(TreeInstance tree) {
  EnsureHeights();
  tree.position.y = HeightAtLocal(tree.position.x, tree.position.z);
  treeInstances.push_back(tree);
  ++revision_;
  UpdateTreeCollider();
}

void Terrain::SetTreeInstances(std::vector<TreeInstance> trees) {
  // Heights must exist first, or every tree would be placed at 0.
  EnsureHeights();
  for (TreeInstance& t : trees) t.position.y = HeightAtLocal(t.position.x, t.position.z);
  treeInstances = std::move(trees);
  ++revision_;
  UpdateTreeCollider();
}

// The step doubles each time the distance passes another doubling of the reach. With a detail
// distance of 100, a distance of 250 passes 100 and 200 but not 400, giving step 4 if the maximum
// allows it. A distance exactly at the reach keeps the finer step.
int TerrainPatchStep(float distance, float detailDistance) {
  int step = 1;
  float reach = std::max(detailDistance, 1.0f);
  while (distance > reach && step < kTerrainMaxPatchStep) {
    step *= 2;
    reach *= 2;
  }
  return step;
}

glm::ivec2 Terrain::patchCount() const {
  const int cells = std::max(resolution_ - 1, 1);
  // Rounds up so that leftover cells get a patch of their own. If a patch held 32 cells, 100 cells
  // would need 4 patches.
  const int n = (cells + kTerrainPatchCells - 1) / kTerrainPatchCells;
  return {n, n};
}

namespace {

// The samples a patch's vertices stand on along one axis: every `step` from
// `start`, and always the last one, so that patches share their edges.
std::vector<int> PatchLine(int start, int cells, int step) {
  std::vector<int> line;
  // The last sample is added separately, so the final gap may be shorter than a step: start 32, 10
  // cells and step 4 give 32, 36, 40 and 42.
  for (int i = 0; i < cells; i += step) line.push_back(start + i);
  line.push_back(start + cells);
  return line;
}

// The height at sample `at` of a line of samples drawn only at `coarse`: on the
// straight edge between the two coarse samples around it.
float OnCoarseEdge(const std::vector<int>& coarse, int at, const std::function<float(int)>& height) {
  auto hi = std::lower_bound(coarse.begin(), coarse.end(), at);
  if (hi == coarse.end()) return height(coarse.back());
  if (*hi == at || hi == coarse.begin()) return height(*hi);
  const int a = *(hi - 1), b = *hi;
  // Between coarse samples 0 and 4 with heights 10 and 18, sample 1 has t = 0.25 and gets height
  // 12.
  const float t = float(at - a) / float(b - a);
  return height(a) + (height(b) - height(a)) * t;
}

}  // namespace

// Builds one patch in the terrain's local space. Without heights, or for a patch beyond the far
// edges, the result holds only its step. The neighbour steps are read in the order -x, +x, -z, +z.
TerrainPatch Terrain::BuildPatch(int px, int pz, int step,
                                 const TerrainPatchNeighbours& neighbourSteps) const {
  TerrainPatch patch;
  patch.step = std::max(step, 1);
  if (heights_.empty()) return patch;
  const int res = resolution_;
  const int cells = res - 1;
  const int x0 = px * kTerrainPatchCells, z0 = pz * kTerrainPatchCells;
  const int cx = std::min(kTerrainPatchCells, cells - x0), cz = std::min(kTerrainPatchCells, cells - z0);
  if (cx <= 0 || cz <= 0) return patch;
  const std::vector<int> xs = PatchLine(x0, cx, patch.step), zs = PatchLine(z0, cz, patch.step);
  auto sample = [&](int x, int z) { return heights_[size_t(z) * size_t(res) + size_t(x)] * size.y; };
  // Each side's samples as its coarser neighbour draws them, or none.
  auto coarser = [&](int side, int start, int count) {
    const int n = neighbourSteps[size_t(side)];
    // Only the finer side of a shared border adapts. Against an equal or finer neighbour the line
    // stays empty and the patch keeps its own samples.
    return n > patch.step ? PatchLine(start, count, n) : std::vector<int>{};
  };
  const std::vector<int> left = coarser(0, z0, cz), right = coarser(1, z0, cz);
  const std::vector<int> near = coarser(2, x0, cx), far = coarser(3, x0, cx);
  for (int z : zs)
    for (int x : xs) {
      float h = sample(x, z);
      // Border vertices are moved onto the neighbour's straight edges, since their true heights
      // would leave cracks. A corner matches two sides, but it is an end point of both coarse
      // lines, so either branch gives its exact sample.
      if (x == x0 && !left.empty())
        h = OnCoarseEdge(left, z, [&](int s) { return sample(x, s); });
      else if (x == x0 + cx && !right.empty())
        h = OnCoarseEdge(right, z, [&](int s) { return sample(x, s); });
      else if (z == z0 && !near.empty())
        h = OnCoarseEdge(near, x, [&](int s) { return sample(s, z); });
      else if (z == z0 + cz && !far.empty())
        h = OnCoarseEdge(far, x, [&](int s) { return sample(s, z); });
      // Dividing by the cells of the whole terrain, not of the patch, makes neighbouring patches
      // meet without an offset.
      patch.positions.push_back({size.x * float(x) / float(cells), h, size.z * float(z) / float(cells)});
      patch.samples.push_back({x, z});
    }
  const uint32_t w = uint32_t(xs.size());
  for (uint32_t j = 0; j + 1 < uint32_t(zs.size()); ++j)
    for (uint32_t i = 0; i + 1 < w; ++i) {
      uint32_t a = j * w + i, b = a + 1, c = a + w, d = c + 1;
      // With c one row further along +z and b one column along +x, this order makes the cross
      // product of both triangles point up on level ground. There is no FixWinding pass here to
      // correct it.
      patch.indices.insert(patch.indices.end(), {a, c, d, a, d, b});
    }
  return patch;
}

}  // namespace solvane
