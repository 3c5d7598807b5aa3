#pragma once
// Built-in meshes as plain vertex data; the renderer uploads them once.
// Sizes follow the usual unit primitives: a unit box, a sphere of diameter 1,
// cylinder / capsule / cone of height 2 (cone 1) and diameter 1, a 10x10
// plane facing up and a unit quad facing -z (towards a camera looking along +z).

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace solvane {

enum class PrimitiveMesh { Box, Sphere, Cylinder, Capsule, Cone, Plane, Quad };

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;  // triangles

  size_t triangleCount() const { return indices.size() / 3; }
  // Orders every triangle so that its geometric normal agrees with its vertex
  // normals; the renderer then culls consistently whatever the generator did.
  void FixWinding();
};

// `segments` sets the roundness of curved shapes (at least 3).
MeshData GenerateMesh(PrimitiveMesh kind, int segments = 24);

}  // namespace solvane
