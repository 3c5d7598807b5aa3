#include "frontend/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/render/baked_font.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/terrain.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"

namespace solvane {

namespace {

// Locations: 0 position, 1 normal, 2 uv, 3..6 model matrix columns, 7 colour.
// Single draws set 3..7 as constant attributes, instanced draws stream them.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // Inverse-transpose of rotation x scale without a matrix inverse.
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
  vWorld = world.xyz;
  vUv = aUv;
  vColor = aColor;
  vLight = uLightViewProj * world;
  gl_Position = uViewProj * world;
})";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform int uSunOn;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform int uShadowMode;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uReceiveShadows;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTex;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;

float Shadow(float ndl) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - ndl));
  float lit;
  if (uShadowMode == 1) {
    lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
  } else {
    lit = 0.0;
    // 3x3 taps, each filtered over 2x2 texels: a penumbra about 4 texels wide.
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z - bias));
    lit /= 9.0;
  }
  return mix(1.0, lit, uShadowStrength);
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColor * texture(uTex, vUv);
  vec3 light = uAmbient;
  if (uSunOn == 1) {
    float ndl = max(dot(n, -uSunDir), 0.0);
    float shadow = (uShadowMode > 0 && uReceiveShadows == 1 && ndl > 0.0) ? Shadow(ndl) : 1.0;
    light += uSunColor * ndl * shadow;
  }
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPosRange[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPosRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
  }
  vec3 color = base.rgb * light;
  if (uFogMode > 0) {
    float dist = length(vWorld - uCamPos);
    float f = 1.0;
    if (uFogMode == 1) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 2) f = exp(-uFogParams.x * dist);
    else { float e = uFogParams.x * dist; f = exp(-e * e); }
    color = mix(uFogColor, color, f);
  }
  fragColor = vec4(color, base.a);
})";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0); })";

const char* kDepthFragment = R"(#version 330 core
void main() {})";

const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a < 0.01) discard;
  fragColor = c;
})";

glm::vec4 Vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
glm::vec3 Rgb(const Color& c, float k = 1) { return glm::vec3(c.r, c.g, c.b) * k; }

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float Unit(uint32_t h) { return float(h & 0xFFFFFF) / float(0x1000000); }

bool LessId(ObjectId a, ObjectId b) {
  return std::tie(a.index, a.generation) < std::tie(b.index, b.generation);
}

constexpr int kInstanceFloats = 20;

}  // namespace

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

SceneRenderer::SceneRenderer() : terrainGpu_(&LessId) {}

SceneRenderer::~SceneRenderer() {
  terrainGpu_.clear();
  auto release = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  };
  for (auto& [k, m] : meshes_) release(m);
  release(grassMesh_);
  glDeleteBuffers(1, &streamBuffer_);
  glDeleteVertexArrays(1, &unlitVao_);
  glDeleteBuffers(1, &unlitVbo_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
}

bool SceneRenderer::Init(const BakedFont* font, GLuint fontAtlas) {
  font_ = font;
  fontAtlas_ = fontAtlas;
  if (!lit_.Build("lit", kLitVertex, kLitFragment) || !depth_.Build("shadow", kDepthVertex, kDepthFragment) ||
      !unlit_.Build("unlit", kUnlitVertex, kUnlitFragment))
    return false;
  glGenBuffers(1, &streamBuffer_);
  glGenVertexArrays(1, &unlitVao_);
  glGenBuffers(1, &unlitVbo_);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);

  // A grass clump: three crossed blades tapering to a point, lit as if facing up.
  MeshData grass;
  for (int q = 0; q < 3; ++q) {
    float a = 3.14159265f * float(q) / 3.0f;
    glm::vec3 side(0.5f * std::cos(a), 0, 0.5f * std::sin(a));
    glm::vec3 lean(0.12f * std::sin(a * 3 + 1), 1, 0.12f * std::cos(a * 5 + 2));
    uint32_t b = uint32_t(grass.positions.size());
    grass.positions.insert(grass.positions.end(), {-side, side, lean});
    grass.normals.insert(grass.normals.end(), 3, glm::vec3(0, 1, 0));
    grass.uvs.insert(grass.uvs.end(), {{0, 0}, {1, 0}, {0.5f, 1}});
    grass.indices.insert(grass.indices.end(), {b, b + 1, b + 2});
  }
  grassMesh_ = Upload(grass);
  return true;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data) {
  GpuMesh m;
  std::vector<float> v;
  v.reserve(data.positions.size() * 8);
  m.minY = 1e9f;
  m.lo = glm::vec3(1e9f);
  m.hi = glm::vec3(-1e9f);
  for (size_t i = 0; i < data.positions.size(); ++i) {
    const glm::vec3& p = data.positions[i];
    const glm::vec3& n = data.normals[i];
    const glm::vec2& t = data.uvs[i];
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    m.minY = std::min(m.minY, p.y);
    m.lo = glm::min(m.lo, p);
    m.hi = glm::max(m.hi, p);
  }
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  m.count = GLsizei(data.indices.size());
  return m;
}

SceneRenderer::GpuMesh& SceneRenderer::Mesh(PrimitiveMesh kind, int segments) {
  auto key = std::make_pair(kind, segments);
  auto it = meshes_.find(key);
  if (it == meshes_.end()) it = meshes_.emplace(key, Upload(GenerateMesh(kind, segments))).first;
  return it->second;
}

void SceneRenderer::DrawInstanced(GpuMesh& mesh, GLuint buffer, GLsizei count, GLint first) {
  if (count <= 0) return;
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(GLuint(3 + i));
    glVertexAttribPointer(
        GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
        reinterpret_cast<void*>((size_t(first) * kInstanceFloats + size_t(i) * 4) * sizeof(float)));
    glVertexAttribDivisor(GLuint(3 + i), 1);
  }
  glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, count);
  ++stats_.drawCalls;
  stats_.triangles += size_t(mesh.count / 3) * size_t(count);
}

void SceneRenderer::DrawOne(GpuMesh& mesh, const glm::mat4& model, const glm::vec4& color) {
  glBindVertexArray(mesh.vao);
  for (int i = 0; i < 4; ++i) {
    glDisableVertexAttribArray(GLuint(3 + i));
    glVertexAttrib4fv(GLuint(3 + i), glm::value_ptr(model[i]));
  }
  glDisableVertexAttribArray(7);
  glVertexAttrib4fv(7, glm::value_ptr(color));
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  stats_.triangles += size_t(mesh.count / 3);
}

size_t SceneRenderer::DrawChunks(GpuMesh& mesh, GLuint buffer, const std::vector<Chunk>& chunks,
                                 const Frustum& frustum, GpuMesh* lod, glm::vec3 eye, float lodDistance) {
  // Visible chunks nearest first, so that the depth test spares the shading of what they hide.
  std::vector<std::pair<float, const Chunk*>> visible;
  for (const Chunk& c : chunks)
    if (frustum.Sees(c.lo, c.hi)) visible.emplace_back(glm::length(glm::clamp(eye, c.lo, c.hi) - eye), &c);
  std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t drawn = 0;
  GpuMesh* runMesh = &mesh;
  GLint runFirst = 0;
  GLsizei runCount = 0;
  for (const auto& [distance, c] : visible) {
    GpuMesh* use = lod && distance > lodDistance ? lod : &mesh;
    if (runCount > 0 && runFirst + runCount == c->first && use == runMesh) {
      runCount += c->count;
    } else {
      DrawInstanced(*runMesh, buffer, runCount, runFirst);
      runMesh = use;
      runFirst = c->first;
      runCount = c->count;
    }
    drawn += size_t(c->count);
  }
  DrawInstanced(*runMesh, buffer, runCount, runFirst);
  return drawn;
}

SceneRenderer::Frustum SceneRenderer::Frustum::Of(const glm::mat4& m) {
  Frustum f;
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  f.planes[0] = row(3) + row(0);
  f.planes[1] = row(3) - row(0);
  f.planes[2] = row(3) + row(1);
  f.planes[3] = row(3) - row(1);
  f.planes[4] = row(3) + row(2);
  f.planes[5] = row(3) - row(2);
  return f;
}

bool SceneRenderer::Frustum::Sees(const glm::vec3& lo, const glm::vec3& hi) const {
  for (const glm::vec4& p : planes) {
    glm::vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
    if (glm::dot(glm::vec3(p), far) + p.w < 0) return false;
  }
  return true;
}

std::vector<SceneRenderer::Chunk> SceneRenderer::SortIntoChunks(
    std::vector<Instance>& items, const std::vector<std::pair<glm::vec3, glm::vec3>>& bounds, float size) {
  std::vector<size_t> order(items.size());
  std::vector<uint64_t> keys(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    order[i] = i;
    glm::vec3 c = glm::vec3(items[i].model[3]);
    // Row-major chunk order keeps neighbours along x next to each other.
    keys[i] = uint64_t(uint32_t(int32_t(std::floor(c.z / size)) + (1 << 20))) << 32 |
              uint32_t(int32_t(std::floor(c.x / size)) + (1 << 20));
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<Instance> sorted;
  sorted.reserve(items.size());
  std::vector<Chunk> chunks;
  for (size_t k = 0; k < order.size(); ++k) {
    size_t i = order[k];
    if (chunks.empty() || keys[order[k - 1]] != keys[i])
      chunks.push_back({bounds[i].first, bounds[i].second, GLint(k), 0});
    Chunk& c = chunks.back();
    c.lo = glm::min(c.lo, bounds[i].first);
    c.hi = glm::max(c.hi, bounds[i].second);
    ++c.count;
    sorted.push_back(items[i]);
  }
  items = std::move(sorted);
  return chunks;
}

void SceneRenderer::StreamInstances(const std::vector<Instance>& items) {
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size() * sizeof(Instance)), items.data(), GL_STREAM_DRAW);
}

// ---- collecting --------------------------------------------------------------------

void SceneRenderer::Collect(Engine& engine) {
  cameras_.clear();
  sun_ = nullptr;
  points_.clear();
  groups_.clear();
  terrains_.clear();
  lines_.clear();
  texts_.clear();
  sprites_.clear();
  settings_ = RenderSettings::Current();
  const QualityLevel& quality = QualitySettings::current();
  detailDistanceCap_ = quality.detailDistance;

  const Light* brightest = nullptr;
  engine.ForEachNode(false, [&](SceneNode& node) {
    for (auto& c : node.components()) {
      if (!c->enabled()) continue;
      Component* comp = c.get();
      if (auto* cam = dynamic_cast<Camera*>(comp)) {
        cameras_.push_back(cam);
      } else if (auto* light = dynamic_cast<Light*>(comp)) {
        if (light->type == LightType::Directional) {
          if (!brightest || light->intensity > brightest->intensity) brightest = light;
        } else if (points_.size() < 8) {
          points_.push_back(light);
        }
      } else if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
        GroupKey key{mr->mesh, mr->texture, mr->castShadows, mr->receiveShadows};
        groups_[key].push_back({node.transform().localToWorldMatrix(), Vec(mr->color)});
      } else if (auto* terrain = dynamic_cast<Terrain*>(comp)) {
        terrains_.push_back(terrain);
      } else if (auto* line = dynamic_cast<LineRenderer*>(comp)) {
        if (line->positionCount() >= 2)
          lines_.push_back({line->WorldPositions(), line->startWidth, line->endWidth, line->color});
      } else if (auto* text = dynamic_cast<TextMesh*>(comp)) {
        if (!text->text.empty()) texts_.push_back(text);
      } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(comp)) {
        sprites_.push_back(sprite);
      }
    }
    return true;
  });
  sun_ = settings_.sun ? settings_.sun.Get() : brightest;
  if (sun_ && !sun_->isActiveAndEnabled()) sun_ = brightest;
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  shadowMode_ = (sun_ && quality.shadows) ? sun_->shadows : LightShadows::None;
  shadowStrength_ = sun_ ? std::clamp(sun_->shadowStrength, 0.0f, 1.0f) : 0;
  if (shadowMode_ != LightShadows::None && quality.shadowMapSize != shadowSize_) {
    shadowSize_ = std::clamp(quality.shadowMapSize, 256, 8192);
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  if (shadowTex_) {
    // Hard shadows take one sample with no filtering; soft ones filter each of their taps.
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    GLint filter = shadowMode_ == LightShadows::Soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
}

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

// ---- drawing -----------------------------------------------------------------------

void SceneRenderer::DrawGeometry(bool shadowPass, glm::vec3 eye, const Frustum& frustum) {
  gl::Program& program = shadowPass ? depth_ : lit_;
  const glm::vec4 white(1);
  for (const Terrain* terrain : terrains_) {
    TerrainGpu& gpu = TerrainData(*terrain);
    if (!shadowPass) glUniform1i(program["uReceiveShadows"], 1);
    for (auto& batch : gpu.trees) {
      // Far trees need fewer sides; both meshes share bounds, so placement is the same.
      size_t drawn =
          DrawChunks(Mesh(batch.mesh, 8), batch.buffer, batch.chunks, frustum, &Mesh(batch.mesh, 5), eye, 60);
      if (!shadowPass) stats_.treeInstances += drawn;
    }
    if (!shadowPass) {
      UpdateGrass(gpu, *terrain, eye);
      glDisable(GL_CULL_FACE);
      stats_.grassInstances += DrawChunks(grassMesh_, gpu.grassBuffer, gpu.grassChunks, frustum);
      glEnable(GL_CULL_FACE);
    }
    // The ground goes last: most of it is hidden behind grass and trees, which the depth test then skips.
    glBindVertexArray(gpu.ground.vao);
    glm::mat4 m(1);
    for (int i = 0; i < 4; ++i) {
      glDisableVertexAttribArray(GLuint(3 + i));
      glVertexAttrib4fv(GLuint(3 + i), glm::value_ptr(m[i]));
    }
    glDrawElements(GL_TRIANGLES, gpu.ground.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += size_t(gpu.ground.count / 3);
  }
  for (auto& [key, items] : groups_) {
    if (shadowPass && !key.castShadows) continue;
    if (!shadowPass) {
      glUniform1i(program["uReceiveShadows"], key.receiveShadows ? 1 : 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, key.texture.empty() ? textures_.White() : textures_.Get(key.texture));
    }
    GpuMesh& mesh = Mesh(key.mesh);
    if (items.size() == 1) {
      DrawOne(mesh, items[0].model, items[0].color);
    } else {
      StreamInstances(items);
      DrawInstanced(mesh, streamBuffer_, GLsizei(items.size()));
    }
  }
  if (!shadowPass) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.White());
  }
  (void)white;
  glBindVertexArray(0);
}

void SceneRenderer::PrepareShadows(glm::vec3 eye, glm::vec3 forward, float distance) {
  if (shadowMode_ == LightShadows::None || !sun_ || !shadowFbo_) return;
  const glm::vec3 dir = glm::normalize(sun_->transform().forward());
  const float radius = std::max(distance, 1.0f) * 0.5f;
  glm::vec3 centre = eye + glm::normalize(forward) * radius;
  glm::quat rot = sun_->transform().rotation();
  // Snap the centre to whole shadow texels so that the edges do not crawl as the camera moves.
  const float texel = 2 * radius / float(shadowSize_);
  glm::vec3 inLight = glm::inverse(rot) * centre;
  inLight.x = std::floor(inLight.x / texel) * texel;
  inLight.y = std::floor(inLight.y / texel) * texel;
  centre = rot * inLight;
  const float back = radius + 200;
  glm::mat4 lightWorld = glm::translate(glm::mat4(1), centre - dir * back) * glm::mat4_cast(rot);
  glm::mat4 view = WorldToRightHandedView(lightWorld);
  glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius * 2);
  lightViewProj_ = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depth_.Use();
  glUniformMatrix4fv(depth_["uViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  DrawGeometry(true, eye, Frustum::Of(lightViewProj_));
  glDisable(GL_POLYGON_OFFSET_FILL);
}

ViewSetup SceneRenderer::ViewOf(const Camera& camera, int x, int y, int width, int height, float eyeOffset) {
  ViewSetup v;
  v.view = glm::translate(glm::mat4(1), glm::vec3(-eyeOffset, 0, 0)) * camera.viewMatrix();
  v.projection = camera.projectionMatrix(float(width) / float(std::max(height, 1)));
  v.eye = camera.transform().position() + camera.transform().right() * eyeOffset;
  v.x = x;
  v.y = y;
  v.width = width;
  v.height = height;
  const RenderSettings& s = RenderSettings::Current();
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      v.clear = s.skyColor;
      break;
    case CameraClearFlags::SolidColor:
      v.clear = camera.backgroundColor;
      break;
    case CameraClearFlags::DepthOnly:
      v.clearColor = false;
      break;
    case CameraClearFlags::Nothing:
      v.clearColor = v.clearDepth = false;
      break;
  }
  return v;
}

void SceneRenderer::SetLitUniforms(const ViewSetup& view) {
  lit_.Use();
  glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(lit_["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(lit_["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  glUniform3fv(lit_["uCamPos"], 1, glm::value_ptr(view.eye));
  glUniform3fv(lit_["uAmbient"], 1, glm::value_ptr(Rgb(settings_.ambientLight)));
  glUniform1i(lit_["uSunOn"], sun_ ? 1 : 0);
  if (sun_) {
    glm::vec3 dir = glm::normalize(sun_->transform().forward());
    glUniform3fv(lit_["uSunDir"], 1, glm::value_ptr(dir));
    glUniform3fv(lit_["uSunColor"], 1, glm::value_ptr(Rgb(sun_->color, sun_->intensity)));
  }
  glm::vec4 pos[8];
  glm::vec3 col[8];
  for (size_t i = 0; i < points_.size(); ++i) {
    pos[i] = glm::vec4(points_[i]->transform().position(), std::max(points_[i]->range, 1e-3f));
    col[i] = Rgb(points_[i]->color, points_[i]->intensity);
  }
  glUniform1i(lit_["uPointCount"], int(points_.size()));
  if (!points_.empty()) {
    glUniform4fv(lit_["uPointPosRange"], GLsizei(points_.size()), glm::value_ptr(pos[0]));
    glUniform3fv(lit_["uPointColor"], GLsizei(points_.size()), glm::value_ptr(col[0]));
  }
  const bool shadows = shadowMode_ != LightShadows::None && shadowTex_;
  glUniform1i(lit_["uShadowMode"], shadows ? (shadowMode_ == LightShadows::Hard ? 1 : 2) : 0);
  glUniform1f(lit_["uShadowStrength"], shadowStrength_);
  glUniform1f(lit_["uShadowTexel"], shadowSize_ ? 1.0f / float(shadowSize_) : 0.0f);
  glUniform1i(lit_["uTex"], 0);
  glUniform1i(lit_["uShadowMap"], 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_.White());
  glUniform1i(lit_["uFogMode"], settings_.fog ? int(settings_.fogMode) : 0);
  glUniform3fv(lit_["uFogColor"], 1, glm::value_ptr(Rgb(settings_.fogColor)));
  glUniform3f(lit_["uFogParams"], settings_.fogDensity, settings_.fogStartDistance, settings_.fogEndDistance);
}

void SceneRenderer::Draw(const ViewSetup& view) {
  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(view.x, view.y, view.width, view.height);
  glDepthMask(GL_TRUE);
  GLbitfield clear = 0;
  if (view.clearColor) {
    glClearColor(view.clear.r, view.clear.g, view.clear.b, 1);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (view.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
  if (clear) glClear(clear);
  glDisable(GL_SCISSOR_TEST);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // The mirrored z of the view turns the world's outward faces clockwise.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  SetLitUniforms(view);
  DrawGeometry(false, view.eye, Frustum::Of(view.projection * view.view));
  glDisable(GL_CULL_FACE);
  DrawUnlit(view);
}

void SceneRenderer::DrawUnlit(const ViewSetup& view) {
  struct Range {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  std::vector<float> v;
  std::vector<Range> ranges;
  auto vertex = [&](glm::vec3 p, glm::vec2 uv, const Color& c) {
    v.insert(v.end(), {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  };
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 uv, const Color& col) {
    vertex(a, {uv.x, uv.y}, col);
    vertex(b, {uv.z, uv.y}, col);
    vertex(c, {uv.z, uv.w}, col);
    vertex(a, {uv.x, uv.y}, col);
    vertex(c, {uv.z, uv.w}, col);
    vertex(d, {uv.x, uv.w}, col);
  };
  auto begin = [&](GLuint texture) {
    GLint first = GLint(v.size() / 9);
    if (!ranges.empty() && ranges.back().texture == texture) return;
    ranges.push_back({texture, first, 0});
  };
  auto end = [&] {
    if (!ranges.empty()) ranges.back().count = GLsizei(v.size() / 9) - ranges.back().first;
  };

  // Lines: ribbons turned towards the eye.
  begin(textures_.White());
  for (const Line& line : lines_) {
    const size_t n = line.points.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      glm::vec3 a = line.points[i], b = line.points[i + 1];
      glm::vec3 seg = b - a;
      if (glm::length(seg) < 1e-6f) continue;
      glm::vec3 side = glm::cross(seg, view.eye - (a + b) * 0.5f);
      if (glm::length(side) < 1e-6f) side = glm::vec3(0, 1, 0);
      side = glm::normalize(side);
      float t0 = float(i) / float(n - 1), t1 = float(i + 1) / float(n - 1);
      float w0 = 0.5f * (line.startWidth + (line.endWidth - line.startWidth) * t0);
      float w1 = 0.5f * (line.startWidth + (line.endWidth - line.startWidth) * t1);
      quad(a - side * w0, a + side * w0, b + side * w1, b - side * w1, {0, 0, 1, 1}, line.color);
    }
  }
  end();
  for (const SpriteRenderer* sprite : sprites_) {
    int tw = 0, th = 0;
    GLuint tex = sprite->sprite.empty() ? textures_.White() : textures_.Get(sprite->sprite, &tw, &th);
    float w = 1, h = 1;
    if (!sprite->sprite.empty() && sprite->pixelsPerUnit > 0) {
      w = float(tw) / sprite->pixelsPerUnit;
      h = float(th) / sprite->pixelsPerUnit;
    }
    glm::mat4 m = sprite->transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    glm::vec4 uv(sprite->flipX ? 1 : 0, sprite->flipY ? 1 : 0, sprite->flipX ? 0 : 1, sprite->flipY ? 0 : 1);
    begin(tex);
    quad(at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2), uv, sprite->color);
    end();
  }
  if (font_ && font_->loaded()) {
    begin(fontAtlas_);
    for (const TextMesh* text : texts_) {
      const float scale = text->lineHeight() / font_->lineHeight();  // world units per font pixel
      glm::vec2 size = font_->Measure(text->text, scale);
      int column = int(text->anchor) % 3, row = int(text->anchor) / 3;
      float ox = -size.x * 0.5f * float(column), oy = size.y * 0.5f * float(row);
      glm::mat4 m = text->transform().localToWorldMatrix();
      auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(ox + x, oy - y, 0, 1)); };
      font_->Layout(text->text, scale, [&](const GlyphQuad& q, float baseline) {
        quad(at(q.x0, baseline + q.y1), at(q.x1, baseline + q.y1), at(q.x1, baseline + q.y0),
             at(q.x0, baseline + q.y0), {q.s0, q.t1, q.s1, q.t0}, text->color);
      });
    }
    end();
  }
  if (v.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  unlit_.Use();
  glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(unlit_["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniform1i(unlit_["uTex"], 0);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const Range& r : ranges) {
    if (r.count <= 0) continue;
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace solvane
