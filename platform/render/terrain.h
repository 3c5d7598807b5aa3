#pragma once
// A height-field terrain with trees and detail objects (grass). The terrain
// is axis aligned: it spans `size.x` by `size.z` from its node's position
// (the node is its corner, not its centre; tree positions are relative to
// it), heights from 0 to `size.y` above it. Each grid cell is two triangles
// split along the diagonal from its (x, z) corner to its (x+1, z+1) corner;
// heights between samples lie on those triangles, as drawn.
//
// The ground collides: a TerrainCollider on the same node (added when there
// is none) takes the heights whenever they are generated or changed, so it is
// in the physics layer of the terrain's node. So do the trees: a TreeCollider
// there holds each tree's trunk and crown as drawn, rebuilt when the trees,
// the heights or the prototypes (MarkChanged) change.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/reflection.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace solvane {

// A tree: a trunk mesh and an optional crown on top of it, each with its colour.
struct TreePrototype {
  PrimitiveMesh mesh = PrimitiveMesh::Cylinder;
  Color color{0.45f, 0.3f, 0.18f, 1};
  glm::vec3 scale{0.3f, 1.0f, 0.3f};  // of the trunk mesh; its base sits on the ground
  bool hasCrown = true;
  PrimitiveMesh crownMesh = PrimitiveMesh::Cone;
  Color crownColor{0.16f, 0.42f, 0.18f, 1};
  glm::vec3 crownScale{2.0f, 3.5f, 2.0f};
  float crownHeight = 3.0f;  // height of the crown's centre above the ground
};

struct TreeInstance {
  glm::vec3 position{0};  // relative to the terrain's node; y is set from the ground when placed
  int prototypeIndex = 0;
  float heightScale = 1;
  float widthScale = 1;
  float rotation = 0;  // degrees about y
};

// Grass-like clumps scattered over the terrain; `perSquareUnit` is the count at full density.
struct DetailPrototype {
  Color color{0.3f, 0.6f, 0.2f, 1};
  float minHeight = 0.25f;
  float maxHeight = 0.6f;
  float width = 0.3f;
  float perSquareUnit = 4;
};

}  // namespace solvane

SOLVANE_DECLARE_RECORD(solvane::TreePrototype);
SOLVANE_DECLARE_RECORD(solvane::TreeInstance);
SOLVANE_DECLARE_RECORD(solvane::DetailPrototype);

namespace solvane {

// The grass around a viewer is laid out for the square cell of this many units
// that holds the viewer's head, and rebuilt only when the head enters another.
constexpr float kDetailCellSize = 2;
// The cell of a terrain-local position (floor division, so negative positions
// have cells of their own).
glm::ivec2 DetailCellAt(glm::vec3 local);

// The ground is drawn in square patches of this many cells a side, each at its
// own step between samples (1, 2, 4 ...) by its distance from the viewer.
constexpr int kTerrainPatchCells = 32;
constexpr int kTerrainMaxPatchStep = 16;
// The step of a patch whose nearest point is `distance` away: 1 out to
// `detailDistance`, doubled each time the distance doubles beyond it.
int TerrainPatchStep(float distance, float detailDistance);

// One patch of the ground at one step, in terrain-local units.
struct TerrainPatch {
  int step = 1;
  std::vector<glm::vec3> positions;  // row by row along z
  std::vector<glm::ivec2> samples;   // the height sample under each vertex (x, z)
  std::vector<uint32_t> indices;     // triangles, split like the terrain's cells
};
// The neighbours of a patch in the order -x, +x, -z, +z.
using TerrainPatchNeighbours = std::array<int, 4>;

class Terrain : public Component {
  SOLVANE_COMPONENT(Terrain, Component)
 public:
  glm::vec3 size{200, 30, 200};
  int heightmapResolution = 129;  // samples along each side
  // Generated heights: fractal Perlin noise, the same for the same seed.
  int seed = 0;
  float noiseScale = 0.02f;  // noise cycles per world unit of the first octave
  int octaves = 4;
  std::string heightmapPath;  // a grey image under the assets folder; when set it is used instead of noise
  Color color{0.28f, 0.5f, 0.2f, 1};
  Color steepColor{0.45f, 0.42f, 0.38f, 1};

  float detailObjectDensity = 1;    // 0..1: the fraction of detail objects drawn
  float detailObjectDistance = 80;  // world units from the camera
  float treeDistance = 2000;

  std::vector<TreePrototype> treePrototypes;
  std::vector<TreeInstance> treeInstances;
  std::vector<DetailPrototype> detailPrototypes;

  // Builds the heights if nothing has yet (from the file, else from noise).
  void Awake() override;
  void Generate();
  void GenerateFromNoise();
  // From a file anywhere (code, tests); scenes go through heightmapPath.
  bool LoadHeightmap(const std::string& path);
  // Normalised 0..1 samples, row by row along z; count = resolution squared.
  void SetHeights(int resolution, std::vector<float> heights);
  const std::vector<float>& heights() const { return heights_; }
  int resolution() const { return resolution_; }

  // The ground height under a world position, relative to the terrain's node
  // (bilinear between samples; clamped at the edges).
  float SampleHeight(const glm::vec3& worldPosition) const;
  // Height at terrain-local x, z.
  float HeightAtLocal(float x, float z) const;
  glm::vec3 NormalAtLocal(float x, float z) const;

  // Patches along x and z (the last ones may hold fewer cells).
  glm::ivec2 patchCount() const;
  // Patch (px, pz) at `step`. Along a side whose neighbour's step (in
  // `neighbourSteps`, 0 where there is none) is coarser, the vertices between
  // the neighbour's are put on the neighbour's edge, so the two meet without a crack.
  TerrainPatch BuildPatch(int px, int pz, int step, const TerrainPatchNeighbours& neighbourSteps) const;

  // Places a tree, its y set to the ground; trees changed here or through
  // SetTreeInstances are picked up by the renderer.
  void AddTreeInstance(TreeInstance tree);
  void SetTreeInstances(std::vector<TreeInstance> trees);
  // Bumped whenever heights or trees change, so the renderer knows to rebuild.
  uint64_t revision() const { return revision_; }
  // After changing `size` or the prototypes: the drawing and the collider follow.
  void MarkChanged();

 private:
  void EnsureHeights();
  void UpdateCollider();
  void UpdateTreeCollider();
  std::vector<float> heights_;
  int resolution_ = 0;
  uint64_t revision_ = 1;
};

}  // namespace solvane
