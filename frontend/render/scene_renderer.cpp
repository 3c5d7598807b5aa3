/*
 * Draws an engine's scene with OpenGL in two stages, gathering and then drawing. Collect walks the
 * nodes once and sorts what it finds into lights, cameras, terrains and groups of meshes that can
 * share a draw call; the later steps read those lists and not the scene tree. PrepareShadows then
 * redraws the sun's depth map if something that shapes it has changed, and Draw renders one view
 * with shader forms picked for the current fog, sun, shadows and lights. PrepareViews can be
 * called before several Draws so that they share one culling result. Init must succeed first, and
 * Collect must come before the others in a frame because it drops the cached visibility and sets
 * the shadow mode.
 */
#include "frontend/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/render/baked_font.h"
#include "frontend/render/scene_renderer_parts.h"
#include "frontend/render/scene_shaders.h"
#include "platform/physics/debug_lines.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/terrain.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"

namespace solvane {

using render_detail::Rgb;
using render_detail::Vec;

namespace {

// Compares the index first and the generation on a tie, so two ids that share an index but differ
// in generation are separate keys in terrainGpu_.
bool LessId(ObjectId a, ObjectId b) {
  return std::tie(a.index, a.generation) < std::tie(b.index, b.generation);
}

// Sixteen floats of model matrix and four of colour. It must match the memory layout of Instance,
// because StreamInstances uploads those structs as raw bytes and DrawInstanced steps through them
// by this count.
constexpr int kInstanceFloats = 20;

}  // namespace

SceneRenderer::SceneRenderer() : terrainGpu_(&LessId) {}

// Needs the GL context to be current. It also works after an Init that returned early, since GL's
// delete calls ignore the name 0.
SceneRenderer::~SceneRenderer() {
  terrainGpu_.clear();
  auto release = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  };
  for (auto& [k, m] : meshes_) release(m);
  release(grassMesh_);
  release(cardMesh_);
  glDeleteBuffers(1, &streamBuffer_);
  glDeleteVertexArrays(1, &unlitVao_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteBuffers(1, &unlitVbo_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
}

namespace {

// The #define lines of a shader form, always in the same order (they are its key).
std::string FogDefines(int fogMode) { return gl::Define("SOLVANE_FOG_MODE", fogMode); }
std::string CardDefines(int fogMode, bool sun) { return FogDefines(fogMode) + gl::Define("SOLVANE_SUN", sun); }
// Equal settings must give an identical string, or ProgramVariants builds a second copy of the
// same form. For example (2, true, 1, false, false) gives fog mode 2, sun 1, shadow mode 1, point
// lights 0 and textured 0, one define a line, the flags turned into 0 or 1.
std::string LitDefines(int fogMode, bool sun, int shadowMode, bool pointLights, bool textured) {
  return CardDefines(fogMode, sun) + gl::Define("SOLVANE_SHADOW_MODE", shadowMode) +
         gl::Define("SOLVANE_POINT_LIGHTS", pointLights) + gl::Define("SOLVANE_TEXTURED", textured);
}

}  // namespace

// Returns false at the first program that does not build, before any buffer is created. The forms
// built here have every option off, and ProgramVariants falls back to them when a later form does
// not compile.
bool SceneRenderer::Init(const BakedFont* font, GLuint fontAtlas) {
  font_ = font;
  fontAtlas_ = fontAtlas;
  using namespace scene_shaders;
  if (!litForms_.Init("lit", kLitVertex, kLitFragment, LitDefines(0, false, 0, false, false)) || !sky_.Build("sky", kSkyVertex, kSkyFragment) ||
      !depth_.Build("shadow", kDepthVertex, kDepthFragment) ||
      !unlitForms_.Init("unlit", kUnlitVertex, kUnlitFragment, FogDefines(0)) ||
      !cardForms_.Init("tree card", kCardVertex, kCardFragment, CardDefines(0, false)) ||
      !bake_.Build("tree card bake", kBakeVertex, kBakeFragment))
    return false;
  // Gives the program pointers valid targets before the first Draw.
  SelectPrograms();
  glGenBuffers(1, &streamBuffer_);
  glGenVertexArrays(1, &unlitVao_);
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &unlitVbo_);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  // Nine floats a vertex: position at byte 0, texture coordinates at 12 and colour at 20, 36 bytes
  // in all. Collect writes debugLines_ in the same order, so a change here must be made there too.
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
  // The blades stand at 0, 60 and 120 degrees. For q = 0 the base runs from x = -0.5 to 0.5 and
  // the tip sits at about (0.10, 1, -0.05), the small lean differing from blade to blade.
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
  // A tree's card: a unit quad standing on its bottom edge, centred across.
  MeshData card;
  card.positions = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}};
  card.normals.assign(4, glm::vec3(0, 0, 1));
  card.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  card.indices = {0, 1, 2, 0, 2, 3};
  cardMesh_ = Upload(card);
  return true;
}

// Interleaves position, normal and texture coordinates, eight floats a vertex, and records the
// bounds on the way. Normals and uvs must be at least as long as positions, as one index reads all
// three. Empty data leaves lo above hi, an inverted box. The caller takes over the GL names and
// has to delete them.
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
  render_detail::MeshVertexLayout();
  // Bound while the vertex array is bound, because the vertex array records its element buffer;
  // the draw calls bind mesh.vao alone and rely on that.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  m.count = GLsizei(data.indices.size());
  return m;
}

// Generates and uploads a mesh on first request. The segment count is part of the key, so one kind
// asked for with two counts makes two meshes.
SceneRenderer::GpuMesh& SceneRenderer::Mesh(PrimitiveMesh kind, int segments) {
  auto key = std::make_pair(kind, segments);
  auto it = meshes_.find(key);
  if (it == meshes_.end()) it = meshes_.emplace(key, Upload(GenerateMesh(kind, segments))).first;
  return it->second;
}

// Draws count instances starting at index first of the buffer. glDrawElementsInstanced starts at
// instance 0, so the start is folded into the attribute offsets: first = 10 puts attribute 3 at
// byte 10 * 20 * 4 = 800 and attribute 4 at 816. Attributes 3 to 6 carry the matrix columns and 7
// the colour. A count of zero returns at once, which DrawChunks depends on.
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

// Draws a single object without touching a buffer. With an attribute's array disabled, GL uses one
// constant value for the whole draw. The arrays have to be disabled here because an earlier
// DrawInstanced may have left them enabled in this mesh's vertex array.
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

// Lists the chunks a frustum sees, nearest first. Once PrepareViews has run, colour passes share
// one list per chunk vector, culled with cull_ and measured from head_; the arguments are then
// ignored. Shared lists are keyed by the vector's address and point into it, so the vector must
// stay put and unchanged until visible_ is cleared. Other calls fill scratchVisible_, whose
// contents last until the next such call.
const std::vector<std::pair<float, const SceneRenderer::Chunk*>>& SceneRenderer::Visible(
    const std::vector<Chunk>& chunks, const Frustum& frustum, glm::vec3 eye, bool shadowPass) {
  const bool shared = viewsPrepared_ && !shadowPass;
  if (shared) {
    auto it = visible_.find(&chunks);
    if (it != visible_.end()) return it->second;
  }
  std::vector<std::pair<float, const Chunk*>>& visible = shared ? visible_[&chunks] : scratchVisible_;
  visible.clear();
  const Frustum& f = shared ? cull_ : frustum;
  const glm::vec3 from = shared ? head_ : eye;
  // Clamping the viewpoint to the box gives the box's nearest point, so the distance is 0 from
  // inside. For a viewpoint at x = 0 and a box from x = 3 to 5 that spans it in y and z, the
  // distance is 3.
  for (const Chunk& c : chunks)
    if (f.Sees(c.lo, c.hi)) visible.emplace_back(glm::length(glm::clamp(from, c.lo, c.hi) - from), &c);
  std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return visible;
}

// Returns the number of instances drawn, not chunks. The level of detail is chosen by the distance
// to a chunk's nearest point, so a whole chunk changes mesh at once. With lod null the full mesh
// is used at any distance.
size_t SceneRenderer::DrawChunks(GpuMesh& mesh, GLuint buffer, const std::vector<Chunk>& chunks,
                                 const Frustum& frustum, GpuMesh* lod, glm::vec3 eye, float lodDistance,
                                 float maxDistance, bool shadowPass) {
  // Visible chunks nearest first, so that the depth test spares the shading of what they hide.
  const auto& visible = Visible(chunks, frustum, eye, shadowPass);
  size_t drawn = 0;
  GpuMesh* runMesh = &mesh;
  GLint runFirst = 0;
  GLsizei runCount = 0;
  for (const auto& [distance, c] : visible) {
    // Stopping here is right only because the list is sorted by distance.
    if (distance > maxDistance) break;
    GpuMesh* use = lod && distance > lodDistance ? lod : &mesh;
    // Joins chunks that follow one another in the buffer and use the same mesh. Instances 0 to 4
    // followed by 5 to 7 become one draw of eight; met in the opposite order they take two draws.
    if (runCount > 0 && runFirst + runCount == c->first && use == runMesh) {
      runCount += c->count;
    } else {
      // On the first pass the run is still empty and this call does nothing.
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

// Reads the clip planes off the matrix. A point is inside when -w <= x <= w, and likewise for y
// and z, so the fourth row plus or minus another row gives a plane whose inner side is positive.
// glm indexes by column first, hence m[column][i]. The planes are not normalised, which is enough
// for Sees since it looks at the sign alone.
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

// Tests, for each plane, the box corner farthest along the plane's normal; if even that corner is
// outside, so is the box. For the plane x >= 2, stored as (1, 0, 0, -2), a box from x = 0 to 1
// gives 1 - 2 = -1 and is rejected. A box outside the frustum but not wholly behind one plane can
// still pass, which costs a draw but loses nothing visible.
bool SceneRenderer::Frustum::Sees(const glm::vec3& lo, const glm::vec3& hi) const {
  for (const glm::vec4& p : planes) {
    glm::vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
    if (glm::dot(glm::vec3(p), far) + p.w < 0) return false;
  }
  return true;
}

// Reorders items so that each chunk is one unbroken range, and returns the ranges with their
// boxes. bounds[i] must belong to items[i] on entry; bounds itself is not reordered, so the two no
// longer match afterwards. An instance goes to the cell holding its origin, while the chunk's box
// covers the full bounds and may reach past the cell. size must be above zero.
std::vector<SceneRenderer::Chunk> SceneRenderer::SortIntoChunks(
    std::vector<Instance>& items, const std::vector<std::pair<glm::vec3, glm::vec3>>& bounds, float size) {
  std::vector<size_t> order(items.size());
  std::vector<uint64_t> keys(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    order[i] = i;
    // The cell's z goes in the high half of the key and x in the low half. Adding 2^20 keeps cells
    // on the negative side in order as unsigned numbers: with size 10, x = -3 falls in cell -1 and
    // gives 1048575, just below cell 0 at 1048576.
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
    // The first test guards the second: chunks is empty only at k = 0, where there is no order[k -
    // 1] to read.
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

// Replaces the whole content of the one shared stream buffer, so a group must be drawn before the
// next group is streamed.
void SceneRenderer::StreamInstances(const std::vector<Instance>& items) {
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(items.size() * sizeof(Instance)), items.data(), GL_STREAM_DRAW);
}

// ---- collecting --------------------------------------------------------------------

void SceneRenderer::Collect(Engine& engine) {
  // The lists hold plain pointers to components, so they are good only while those components live
  // and are rebuilt from nothing on each call.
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
  detailDensityScale_ = std::clamp(quality.detailDensity, 0.0f, 1.0f);
  detailEdgeDensity_ = std::clamp(quality.detailEdgeDensity, 0.0f, 1.0f);
  treeDistanceScale_ = std::clamp(quality.treeDistanceScale, 0.0f, 1.0f);
  impostorDistance_ = std::max(quality.impostorDistance, 0.0f);
  terrainDetailDistance_ = std::max(quality.terrainDetailDistance, 1.0f);
  // The cached lists point at chunks from the previous frame and must not outlive it.
  viewsPrepared_ = false;
  visible_.clear();

  const Light* brightest = nullptr;
  engine.ForEachNode(false, [&](SceneNode& node) {
    for (auto& c : node.components()) {
      if (!c->enabled()) continue;
      Component* comp = c.get();
      if (auto* cam = dynamic_cast<Camera*>(comp)) {
        cameras_.push_back(cam);
      } else if (auto* light = dynamic_cast<Light*>(comp)) {
        // The strict comparison lets the first light met win when intensities are equal. Lights of
        // other types are treated as point lights and capped at eight, the size of the arrays in
        // SetLitUniforms; further ones are dropped in walking order.
        if (light->type == LightType::Directional) {
          if (!brightest || light->intensity > brightest->intensity) brightest = light;
        } else if (points_.size() < 8) {
          points_.push_back(light);
        }
      } else if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
        // Objects that agree in all four values need the same GL state and can go in one instanced
        // draw. Colour is left out of the key because it travels with each instance.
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
  debugLines_.clear();
  if (showDebugLines_)
    for (const DebugLine& l : DebugDraw::Lines())
      for (glm::vec3 p : {l.from, l.to})
        debugLines_.insert(debugLines_.end(),
                           {p.x, p.y, p.z, 0, 0, l.color.r, l.color.g, l.color.b, l.color.a});
  sun_ = settings_.sun ? settings_.sun.Get() : brightest;
  // A chosen sun that is switched off gives way to the brightest directional light, which may be
  // null; the scene then has no sun and no shadows.
  if (sun_ && !sun_->isActiveAndEnabled()) sun_ = brightest;
  // A stable sort keeps cameras of equal depth in the order the walk met them.
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  shadowMode_ = (sun_ && quality.shadows) ? sun_->shadows : LightShadows::None;
  if (shadowMode_ == LightShadows::Soft && !quality.softShadows) shadowMode_ = LightShadows::Hard;
  shadowStrength_ = sun_ ? std::clamp(sun_->shadowStrength, 0.0f, 1.0f) : 0;
  if (shadowMode_ != LightShadows::None && quality.shadowMapSize != shadowSize_) {
    shadowSize_ = std::clamp(quality.shadowMapSize, 256, 8192);
    shadowValid_ = false;
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 kGlDepthTexelType, nullptr);
    // Makes sampling return the result of a depth comparison instead of the stored depth: it
    // passes where the tested depth is no greater than the one in the map.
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
  // Terrains built (and their tree cards baked) before any view is bound.
  for (const Terrain* terrain : terrains_) TerrainData(*terrain);
  if (shadowTex_) {
    // Hard shadows take one sample with no filtering; soft ones filter each of their taps.
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    GLint filter = shadowMode_ == LightShadows::Soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
}

// ---- drawing -----------------------------------------------------------------------

gl::Program& SceneRenderer::TexturedLit() {
  // Picks the textured form the first time a view needs it and sets it up from currentView_. That
  // setup makes the program current and binds the white texture to unit 0, so callers must fetch
  // the program before binding their own image.
  if (!texturedLit_) {
    texturedLit_ = &litForms_.Get(texturedLitKey_);
    SetLitUniforms(*texturedLit_, currentView_);
  }
  return *texturedLit_;
}

// Expects depth_ or lit_ to be current already, because inUse starts from that assumption and
// skips the first Use when it matches. DrawTerrain has to leave the same program current for the
// groups that follow.
void SceneRenderer::DrawGeometry(bool shadowPass, glm::vec3 eye, const Frustum& frustum) {
  for (const Terrain* terrain : terrains_) DrawTerrain(*terrain, shadowPass, eye, frustum);
  gl::Program* inUse = shadowPass ? &depth_ : lit_;
  for (auto& [key, items] : groups_) {
    if (shadowPass && !key.castShadows) continue;
    if (!shadowPass) {
      gl::Program& program = key.texture.empty() ? *lit_ : TexturedLit();
      if (&program != inUse) program.Use();
      inUse = &program;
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
  glBindVertexArray(0);
}

// Leaves out colours and textures, as the signature covers shape and place alone. A terrain with
// no GPU data yet counts as ground generation 0, so the signature changes when its ground is
// built. The order of casters matters too; a new order merely causes one more redraw.
uint64_t SceneRenderer::CasterSignature() const {
  // FNV-1a over what can move a shadow: the casters' matrices and the terrains' revisions.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const auto& [key, items] : groups_) {
    if (!key.castShadows) continue;
    mix(&key.mesh, sizeof key.mesh);
    for (const Instance& it : items) mix(&it.model, sizeof it.model);
  }
  for (const Terrain* t : terrains_) {
    const uint64_t rev = t->revision();
    const glm::vec3 at = t->transform().position();
    auto gpu = terrainGpu_.find(t->id());
    const uint64_t ground = gpu != terrainGpu_.end() && gpu->second ? gpu->second->groundGeneration : 0;
    mix(&ground, sizeof ground);
    mix(&rev, sizeof rev);
    mix(&at, sizeof at);
  }
  return h;
}

// Leaves the shadow framebuffer and viewport bound when it redraws, and Draw binds no framebuffer,
// so the caller must bind the view's target in between. It has to run before Draw, which uploads
// lightViewProj_.
void SceneRenderer::PrepareShadows(glm::vec3 eye, glm::vec3 /*forward*/, float distance) {
  if (shadowMode_ == LightShadows::None || !sun_ || !shadowFbo_) return;
  // Centred on the eye rather than ahead of it, so that turning the head keeps the map.
  const float radius = std::max(distance, 1.0f) * 0.6f;
  glm::vec3 centre = eye;
  // A sun that turns slowly (a day passing) redraws the map only once it has turned by a
  // step: every static caster is drawn again for it, and a quarter degree moves no shadow
  // by more than a hand's width.
  glm::quat rot = sun_->transform().rotation();
  // The dot product of two unit quaternions is the cosine of half the angle between them, hence
  // the division by two, and abs treats q and -q as the one rotation they are. The comparison is
  // with the rotation last used, not last seen, so small turns add up until they pass the step.
  constexpr float kSunStepDegrees = 0.25f;
  if (shadowValid_ &&
      std::abs(glm::dot(rot, shadowSunRotation_)) >= std::cos(glm::radians(kSunStepDegrees) / 2))
    rot = shadowSunRotation_;
  shadowSunRotation_ = rot;
  const glm::vec3 dir = glm::normalize(rot * glm::vec3(0, 0, 1));
  // Snap the centre to a coarse step of whole texels: the edges do not crawl and
  // the map holds while the eye moves within a step.
  const float texel = 2 * radius / float(shadowSize_);
  // With distance 50 and a 2048 map, radius is 30, a texel is 60 / 2048 = 0.0293 and the step is
  // 64 texels, or 1.875.
  const float step = texel * std::max(1.0f, std::floor(float(shadowSize_) / 32.0f));
  // Snapping is done along the light's own axes, which are the axes of the map's texels.
  glm::vec3 inLight = glm::inverse(rot) * centre;
  inLight.x = std::floor(inLight.x / step) * step;
  inLight.y = std::floor(inLight.y / step) * step;
  inLight.z = std::floor(inLight.z / step) * step;
  // An eye that rocks about a step's edge (a boat, a swaying basket) keeps the centre it
  // had until it is a whole step past it.
  if (shadowValid_ && glm::all(glm::lessThanEqual(glm::abs(inLight - shadowCentre_), glm::vec3(step))))
    inLight = shadowCentre_;
  // Kept in the light's axes and already snapped. With a step of 1.875 and a centre at 3.75, a new
  // value of 5.625 is still held, while 7.5 moves the map.
  shadowCentre_ = inLight;
  centre = rot * inLight;
  // Sets the light's viewpoint back so that casters between the sun and the covered area fall
  // inside the depth range. With radius 30 it stands 230 behind the centre, and the range ends 60
  // beyond it.
  const float back = radius + 200;
  glm::mat4 lightWorld = glm::translate(glm::mat4(1), centre - dir * back) * glm::mat4_cast(rot);
  glm::mat4 view = WorldToRightHandedView(lightWorld);
  glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius * 2);
  lightViewProj_ = proj * view;
  // An exact match of the matrix is possible because rotation and centre were held at their stored
  // values above.
  const ShadowKey key{lightViewProj_, CasterSignature(), shadowSize_};
  if (shadowValid_ && key == shadowKey_) return;
  shadowKey_ = key;
  shadowValid_ = true;
  ++stats_.shadowRenders;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // Pushes the stored depths slightly away from the light so that lit surfaces do not shadow
  // themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depth_.Use();
  glUniformMatrix4fv(depth_["uViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  DrawGeometry(true, eye, Frustum::Of(lightViewProj_));
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sets one culling frustum and one viewpoint for the views that follow, and updates grass and
// ground once for them. The sharing lasts until the next Collect or PrepareViews, so the matrix
// must enclose what all the views drawn in between can see.
void SceneRenderer::PrepareViews(glm::vec3 head, const glm::mat4& cullViewProjection) {
  head_ = head;
  cull_ = Frustum::Of(cullViewProjection);
  visible_.clear();
  viewsPrepared_ = true;
  for (const Terrain* terrain : terrains_) {
    TerrainGpu& gpu = TerrainData(*terrain);
    UpdateGrass(gpu, *terrain, head);
    UpdateGround(gpu, *terrain, head);
  }
}

// eyeOffset moves the eye along the camera's right. The view matrix and v.eye must shift together:
// an offset of 0.03 moves the scene by -0.03 in view space and the eye by +0.03 in the world. A
// height of 0 is raised to 1 to keep the aspect ratio finite.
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
      v.sky = true;
      break;
    case CameraClearFlags::SolidColor:
      v.clear = camera.backgroundColor;
      // In a fogged world a flat colour reads as a void: the sky goes up from the
      // fog at the horizon to the camera's colour overhead.
      v.sky = s.fog;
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

// Shadow mode is 0 for none, 1 for hard and 2 for soft, and stays 0 until a shadow texture exists.
// The stored pointers stay valid as further forms are built, since ProgramVariants holds each
// program in its own allocation.
void SceneRenderer::SelectPrograms() {
  const bool shadows = shadowMode_ != LightShadows::None && shadowTex_;
  const int shadow = shadows ? (shadowMode_ == LightShadows::Hard ? 1 : 2) : 0;
  const int fog = settings_.fog ? int(settings_.fogMode) : 0;
  const bool sun = sun_ != nullptr;
  const std::string lit = LitDefines(fog, sun, shadow, !points_.empty(), false);
  lit_ = &litForms_.Get(lit);
  treeLit_ = &litForms_.Get(lit + "#define SOLVANE_TREE_FADE\n");
  // Only a mesh with an image needs the form that samples it: built when one is drawn.
  texturedLitKey_ = LitDefines(fog, sun, shadow, !points_.empty(), true);
  // Forces TexturedLit to fetch and set up the form again, as its uniforms belong to the previous
  // view.
  texturedLit_ = nullptr;
  card_ = &cardForms_.Get(CardDefines(fog, sun));
  unlit_ = &unlitForms_.Get(FogDefines(fog));
  unlitNoFog_ = &unlitForms_.Get(FogDefines(0));
}

void SceneRenderer::SetSunUniforms(gl::Program& program) {
  glUniform3fv(program["uAmbient"], 1, glm::value_ptr(Rgb(settings_.ambientLight)));
  if (sun_) {
    glm::vec3 dir = glm::normalize(sun_->transform().forward());
    glUniform3fv(program["uSunDir"], 1, glm::value_ptr(dir));
    glUniform3fv(program["uSunColor"], 1, glm::value_ptr(Rgb(sun_->color, sun_->intensity)));
  }
}

// Use comes first because glUniform calls act on the current program. The function ends with unit
// 0 active and white bound there, which later texture binds count on.
void SceneRenderer::SetLitUniforms(gl::Program& program, const ViewSetup& view) {
  program.Use();
  glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(program["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(program["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  SetSunUniforms(program);
  glm::vec4 pos[8];
  glm::vec3 col[8];
  for (size_t i = 0; i < points_.size(); ++i) {
    // A zero or negative range is raised to a small positive one.
    pos[i] = glm::vec4(points_[i]->transform().position(), std::max(points_[i]->range, 1e-3f));
    col[i] = Rgb(points_[i]->color, points_[i]->intensity);
  }
  glUniform1i(program["uPointCount"], int(points_.size()));
  if (!points_.empty()) {
    glUniform4fv(program["uPointPosRange"], GLsizei(points_.size()), glm::value_ptr(pos[0]));
    glUniform3fv(program["uPointColor"], GLsizei(points_.size()), glm::value_ptr(col[0]));
  }
  glUniform1f(program["uShadowStrength"], shadowStrength_);
  glUniform1f(program["uShadowTexel"], shadowSize_ ? 1.0f / float(shadowSize_) : 0.0f);
  glUniform1i(program["uTex"], 0);
  glUniform1i(program["uShadowMap"], 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_.White());
  SetFogUniforms(program, view);
}

// Acts on the current program, so the caller must have called Use on it.
void SceneRenderer::SetFogUniforms(gl::Program& program, const ViewSetup& view) {
  glUniform3fv(program["uCamPos"], 1, glm::value_ptr(view.eye));
  glUniform3fv(program["uFogColor"], 1, glm::value_ptr(Rgb(settings_.fogColor)));
  glUniform3f(program["uFogParams"], settings_.fogDensity, settings_.fogStartDistance,
              settings_.fogEndDistance);
}

void SceneRenderer::Draw(const ViewSetup& view) {
  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);
  // glClear ignores the viewport, so the scissor keeps the clear inside this view's rectangle when
  // several views share a target.
  glScissor(view.x, view.y, view.width, view.height);
  // Depth writes must be on before the clear, because glClear respects the depth mask.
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
  if (!viewsPrepared_) PrepareViews(view.eye, view.projection * view.view);
  // Must be set before DrawGeometry, where TexturedLit may read it.
  currentView_ = view;
  SelectPrograms();
  SetLitUniforms(*treeLit_, view);
  // Set last so that lit_ is the current program when DrawGeometry starts.
  SetLitUniforms(*lit_, view);
  DrawGeometry(false, view.eye, Frustum::Of(view.projection * view.view));
  glDisable(GL_CULL_FACE);
  // The sky fills only what the geometry left at the far plane.
  if (view.sky) DrawSky(view);
  DrawUnlit(view);
  DrawDebugLines(view);
}

}  // namespace solvane
