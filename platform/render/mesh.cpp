/*
 * Builds the primitive shapes as indexed triangle lists. GenerateMesh picks a shape and fills one
 * MeshData through the helpers, which append vertices and then indices that refer to them. Round
 * shapes are profiles swept around the y axis, with flat discs closing the cylinder and cone. The
 * helpers need not agree on triangle direction, because FixWinding runs last and settles it from
 * the normals.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace solvane {

namespace {

uint32_t AddVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return uint32_t(m.positions.size() - 1);
}

// The corners must follow the outline of the quad, in either direction, because the two triangles
// share the diagonal from a to c.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// One face of a box: centre, two half-extent axes; the normal is their cross.
void BoxFace(MeshData& m, glm::vec3 n, glm::vec3 u, glm::vec3 v) {
  uint32_t a = AddVertex(m, 0.5f * (n - u - v), n, {0, 0});
  uint32_t b = AddVertex(m, 0.5f * (n + u - v), n, {1, 0});
  uint32_t c = AddVertex(m, 0.5f * (n + u + v), n, {1, 1});
  uint32_t d = AddVertex(m, 0.5f * (n - u + v), n, {0, 1});
  AddQuad(m, a, b, c, d);
}

// A surface of revolution around y from a profile of (radius, y, normal-r, normal-y).
struct ProfilePoint {
  float r, y, nr, ny, v;
};

// Each profile point becomes a ring of segments + 1 vertices. The first and last share a position
// but have u = 0 and u = 1, so a texture wraps without running backwards in the last strip. With
// 24 segments a ring holds 25 vertices, and ring 1 starts at base + 25.
void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t base = uint32_t(m.positions.size());
  const int ring = segments + 1;
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * float(s) / float(segments);
      float c = std::cos(a), sn = std::sin(a);
      glm::vec3 n(p.nr * c, p.ny, p.nr * sn);
      // Normalizing a zero vector would divide by zero, so such a normal stays zero.
      if (glm::length(n) > 0) n = glm::normalize(n);
      AddVertex(m, {p.r * c, p.y, p.r * sn}, n, {float(s) / float(segments), p.v});
    }
  }
  for (size_t i = 0; i + 1 < profile.size(); ++i)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + uint32_t(i * ring + s), b = a + 1;
      uint32_t c = base + uint32_t((i + 1) * ring + s), d = c + 1;
      // c lies on the next ring beside a, so d comes before c to keep the corners in outline
      // order.
      AddQuad(m, a, b, d, c);
    }
}

// The rim gets its own vertices instead of sharing those of the side, so the flat normal keeps the
// edge sharp.
void Disc(MeshData& m, float y, float radius, float ny, int segments) {
  uint32_t centre = AddVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  uint32_t first = uint32_t(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = glm::two_pi<float>() * float(s) / float(segments);
    AddVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0},
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) m.indices.insert(m.indices.end(), {centre, first + s, first + s + 1});
}

// Appends rings + 1 profile points from low y to high y for either half, so two halves can be
// chained into one profile for Revolve.
void Hemisphere(std::vector<ProfilePoint>& out, float centreY, float radius, bool top, int rings, float v0,
                float v1) {
  for (int i = 0; i <= rings; ++i) {
    float t = float(i) / float(rings);
    // Bottom: from the pole up to the equator; top: from the equator to the pole.
    float phi = top ? t * glm::half_pi<float>() : -glm::half_pi<float>() + t * glm::half_pi<float>();
    float c = std::cos(phi), s = std::sin(phi);
    out.push_back({radius * c, centreY + radius * s, c, s, v0 + (v1 - v0) * t});
  }
}

}  // namespace

// Swapping two indices reverses a triangle without touching its vertices. The +x box face arrives
// with a cross product of (-1, 0, 0) against summed normals of (3, 0, 0), so its dot product is
// negative and it is swapped. Triangles with no area give 0 and stay as they are.
void MeshData::FixWinding() {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
    glm::vec3 g = glm::cross(b - a, c - a);
    glm::vec3 n = normals[indices[i]] + normals[indices[i + 1]] + normals[indices[i + 2]];
    if (glm::dot(g, n) < 0) std::swap(indices[i + 1], indices[i + 2]);
  }
}

MeshData GenerateMesh(PrimitiveMesh kind, int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  switch (kind) {
    case PrimitiveMesh::Box:
      BoxFace(m, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
      BoxFace(m, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
      BoxFace(m, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
      BoxFace(m, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
      BoxFace(m, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
      BoxFace(m, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
      break;
    case PrimitiveMesh::Sphere: {
      std::vector<ProfilePoint> p;
      int rings = std::max(segments / 2, 2);
      for (int i = 0; i <= rings; ++i) {
        float phi = -glm::half_pi<float>() + glm::pi<float>() * float(i) / float(rings);
        p.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi),
                     float(i) / float(rings)});
      }
      Revolve(m, p, segments);
      break;
    }
    case PrimitiveMesh::Cylinder:
      Revolve(m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, segments);
      Disc(m, 1, 0.5f, 1, segments);
      Disc(m, -1, 0.5f, -1, segments);
      break;
    case PrimitiveMesh::Capsule: {
      std::vector<ProfilePoint> p;
      int rings = std::max(segments / 4, 2);
      // The equators lie at y = -0.5 and 0.5, and Revolve joins them into the straight side, which
      // takes v from 0.25 to 0.75.
      Hemisphere(p, -0.5f, 0.5f, false, rings, 0, 0.25f);
      Hemisphere(p, 0.5f, 0.5f, true, rings, 0.75f, 1);
      Revolve(m, p, segments);
      break;
    }
    case PrimitiveMesh::Cone: {
      // Height 1 from y = -0.5 to the apex at 0.5, base radius 0.5; the slant normal leans up.
      float nr = 1, ny = 0.5f;
      Revolve(m, {{0.5f, -0.5f, nr, ny, 0}, {0.0f, 0.5f, nr, ny, 1}}, segments);
      Disc(m, -0.5f, 0.5f, -1, segments);
      break;
    }
    case PrimitiveMesh::Plane: {
      const int cells = 10;
      for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
          AddVertex(m, {-5.0f + float(x), 0, -5.0f + float(z)}, {0, 1, 0},
                    {float(x) / cells, float(z) / cells});
      for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
          uint32_t a = uint32_t(z * (cells + 1) + x);
          // A row has 11 vertices, so a + 11 is the next vertex along z and a + 12 its neighbour
          // along x.
          AddQuad(m, a, a + 1, a + cells + 2, a + cells + 1);
        }
      break;
    }
    case PrimitiveMesh::Quad: {
      glm::vec3 n(0, 0, -1);
      uint32_t a = AddVertex(m, {-0.5f, -0.5f, 0}, n, {0, 0});
      uint32_t b = AddVertex(m, {0.5f, -0.5f, 0}, n, {1, 0});
      uint32_t c = AddVertex(m, {0.5f, 0.5f, 0}, n, {1, 1});
      uint32_t d = AddVertex(m, {-0.5f, 0.5f, 0}, n, {0, 1});
      AddQuad(m, a, b, c, d);
      break;
    }
  }
  m.FixWinding();
  return m;
}

}  // namespace solvane
