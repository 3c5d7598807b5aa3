#include "platform/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/noise.h"
#include "platform/physics/collider.h"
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

void Terrain::Awake() {
  EnsureHeights();
  UpdateCollider();
}

void Terrain::MarkChanged() {
  ++revision_;
  UpdateCollider();
}

void Terrain::UpdateCollider() {
  if (!node_ || heights_.empty()) return;
  auto* collider = GetComponent<TerrainCollider>();
  if (!collider) collider = node_->AddComponent<TerrainCollider>();
  collider->size = size;
  collider->SetHeights(resolution_, heights_);
}

void Terrain::EnsureHeights() {
  if (heights_.empty()) Generate();
}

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
  const float ox = float(h % 25600u) / 100.0f, oz = float((h / 25600u) % 25600u) / 100.0f;
  std::vector<float> out(size_t(res) * size_t(res));
  float lo = 1e9f, hi = -1e9f;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      float wx = size.x * float(x) / float(res - 1), wz = size.z * float(z) / float(res - 1);
      float v = 0, amp = 1, freq = noiseScale, total = 0;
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
  for (int z = 0; z < w; ++z)
    std::copy_n(levels.begin() + ptrdiff_t(size_t(w - 1 - z) * size_t(w)), w,
                flipped.begin() + ptrdiff_t(size_t(z) * size_t(w)));
  SetHeights(w, std::move(flipped));
  return true;
}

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

float Terrain::HeightAtLocal(float x, float z) const {
  if (heights_.empty()) return 0;
  const int res = resolution_;
  float fx = std::clamp(x / std::max(size.x, 1e-6f), 0.0f, 1.0f) * float(res - 1);
  float fz = std::clamp(z / std::max(size.z, 1e-6f), 0.0f, 1.0f) * float(res - 1);
  int x0 = std::min(int(fx), res - 2), z0 = std::min(int(fz), res - 2);
  return TriangleHeight(heights_, res, x0, z0, fx - float(x0), fz - float(z0)) * size.y;
}

glm::vec3 Terrain::NormalAtLocal(float x, float z) const {
  const float e = std::max(size.x, size.z) / float(std::max(resolution_ - 1, 1));
  float hx = HeightAtLocal(x + e, z) - HeightAtLocal(x - e, z);
  float hz = HeightAtLocal(x, z + e) - HeightAtLocal(x, z - e);
  return glm::normalize(glm::vec3(-hx, 2 * e, -hz));
}

float Terrain::SampleHeight(const glm::vec3& worldPosition) const {
  glm::vec3 origin = node_ ? transform().position() : glm::vec3(0);
  return HeightAtLocal(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

void Terrain::AddTreeInstance(TreeInstance tree) {
  EnsureHeights();
  tree.position.y = HeightAtLocal(tree.position.x, tree.position.z);
  treeInstances.push_back(tree);
  ++revision_;
}

void Terrain::SetTreeInstances(std::vector<TreeInstance> trees) {
  EnsureHeights();
  for (TreeInstance& t : trees) t.position.y = HeightAtLocal(t.position.x, t.position.z);
  treeInstances = std::move(trees);
  ++revision_;
}

}  // namespace solvane
