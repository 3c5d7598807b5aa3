#pragma once
// The forward renderer of the 3D world: gathers the render components of the
// engine's scenes once per frame, renders the sun's shadow map, then draws
// any number of views (one per camera, or one per eye).

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "frontend/render/gl.h"
#include "frontend/render/gl_util.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/render_settings.h"

namespace solvane {

class Engine;
class Camera;
class BakedFont;
class Terrain;
class TextMesh;
class SpriteRenderer;

struct ViewSetup {
  glm::mat4 view{1};  // world to right-handed view space
  glm::mat4 projection{1};
  glm::vec3 eye{0};
  int x = 0, y = 0, width = 1, height = 1;  // viewport in the bound target
  bool clearColor = true;
  bool clearDepth = true;
  Color clear = Color::Black();
};

struct RenderStats {
  int drawCalls = 0;
  size_t triangles = 0;
  size_t grassInstances = 0;
  size_t treeInstances = 0;
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  bool Init(const BakedFont* font, GLuint fontAtlas);

  // What the frame will show; cameras come back sorted by depth.
  void Collect(Engine& engine);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Renders the sun's shadow map around `eye`, looking along `forward`, out to `distance`.
  void PrepareShadows(glm::vec3 eye, glm::vec3 forward, float distance);
  void Draw(const ViewSetup& view);
  // The view of `camera` with an optional sideways eye offset (stereo).
  static ViewSetup ViewOf(const Camera& camera, int x, int y, int width, int height, float eyeOffset = 0);

  // The frame's debug lines (platform/physics/debug_lines.h) of development views; off by default.
  void SetShowDebugLines(bool on) { showDebugLines_ = on; }
  bool showDebugLines() const { return showDebugLines_; }

  const RenderStats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    float minY = 0;
    glm::vec3 lo{0}, hi{0};  // local bounds
  };
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
  };
  struct GroupKey {
    PrimitiveMesh mesh;
    std::string texture;
    bool castShadows, receiveShadows;
    friend bool operator<(const GroupKey& a, const GroupKey& b) {
      return std::tie(a.mesh, a.texture, a.castShadows, a.receiveShadows) <
             std::tie(b.mesh, b.texture, b.castShadows, b.receiveShadows);
    }
  };
  // Instances stored by area, so that whole areas outside a view are skipped.
  struct Chunk {
    glm::vec3 lo, hi;
    GLint first;
    GLsizei count;
  };
  struct Frustum {
    glm::vec4 planes[6];
    static Frustum Of(const glm::mat4& viewProjection);
    bool Sees(const glm::vec3& lo, const glm::vec3& hi) const;
  };
  // Reorders `items` by area of `size` units; `bounds` are their world boxes.
  static std::vector<Chunk> SortIntoChunks(std::vector<Instance>& items,
                                           const std::vector<std::pair<glm::vec3, glm::vec3>>& bounds,
                                           float size);
  struct TerrainGpu;

  GpuMesh& Mesh(PrimitiveMesh kind, int segments = 24);
  GpuMesh Upload(const MeshData& data);
  void DrawInstanced(GpuMesh& mesh, GLuint buffer, GLsizei count, GLint first = 0);
  // Chunks farther than `lodDistance` from `eye` use `lod` when it is given.
  size_t DrawChunks(GpuMesh& mesh, GLuint buffer, const std::vector<Chunk>& chunks, const Frustum& frustum,
                    GpuMesh* lod = nullptr, glm::vec3 eye = {}, float lodDistance = 0);
  void DrawOne(GpuMesh& mesh, const glm::mat4& model, const glm::vec4& color);
  void StreamInstances(const std::vector<Instance>& items);
  TerrainGpu& TerrainData(const Terrain& terrain);
  void UpdateGrass(TerrainGpu& gpu, const Terrain& terrain, glm::vec3 eye);
  void DrawGeometry(bool shadowPass, glm::vec3 eye, const Frustum& frustum);
  // The passes live in files of their own: scene_renderer_terrain.cpp, scene_renderer_unlit.cpp.
  void DrawTerrain(const Terrain& terrain, bool shadowPass, glm::vec3 eye, const Frustum& frustum);
  void DrawUnlit(const ViewSetup& view);
  void DrawDebugLines(const ViewSetup& view);
  void SetLitUniforms(const ViewSetup& view);

  gl::Program lit_, depth_, unlit_;
  gl::TextureCache textures_;
  std::map<std::pair<PrimitiveMesh, int>, GpuMesh> meshes_;
  GpuMesh grassMesh_;
  GLuint streamBuffer_ = 0;
  GLuint unlitVao_ = 0, unlitVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  glm::mat4 lightViewProj_{1};
  LightShadows shadowMode_ = LightShadows::None;
  float shadowStrength_ = 1;
  const BakedFont* font_ = nullptr;
  GLuint fontAtlas_ = 0;

  // This frame's world.
  std::vector<Camera*> cameras_;
  const Light* sun_ = nullptr;
  std::vector<const Light*> points_;
  std::map<GroupKey, std::vector<Instance>> groups_;
  std::vector<const Terrain*> terrains_;
  std::map<ObjectId, std::unique_ptr<TerrainGpu>, bool (*)(ObjectId, ObjectId)> terrainGpu_;
  struct Line {
    std::vector<glm::vec3> points;
    float startWidth, endWidth;
    Color color;
  };
  std::vector<Line> lines_;
  bool showDebugLines_ = false;
  std::vector<float> debugLines_;  // two vertices a line, in the unlit pass's layout
  std::vector<const TextMesh*> texts_;
  std::vector<const SpriteRenderer*> sprites_;
  RenderSettings settings_;
  float detailDistanceCap_ = 1e9f;
  RenderStats stats_;
};

}  // namespace solvane
