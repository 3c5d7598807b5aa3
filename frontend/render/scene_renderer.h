#pragma once
// The forward renderer of the 3D world: gathers the render components of the
// engine's scenes once per frame, renders the sun's shadow map, then draws
// any number of views (one per camera, or one per eye).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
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
  bool sky = false;  // a gradient sky behind the world (skybox cameras, solid-colour ones in fog), from the
                     // clear colour up
};

struct RenderStats {
  int drawCalls = 0;
  size_t triangles = 0;
  size_t grassInstances = 0;
  size_t treeInstances = 0;
  int grassRebuilds = 0;   // grass instance lists laid out anew this frame
  int shadowRenders = 0;   // shadow maps drawn this frame (0 when the last one still holds)
  size_t impostors = 0;    // trees in the card chunks drawn (the cards of nearer trees stay unrasterised)
  int groundRebuilds = 0;  // ground patch meshes laid out anew for a change of their steps
  int batchUploads = 0;    // mesh batches (one per mesh, image and shadow flags) uploaded anew
  int formsBuilt = 0;      // shader forms compiled while drawing this frame (not ahead of it)
};

// Where trees change between their meshes and their cards, by the distance of
// each tree's base from the head: the meshes fade out over [meshFade, meshEnd],
// the cards fade in over the same span and out over [cardFade, cardEnd].
struct TreeRanges {
  float meshFade = 0, meshEnd = 0;
  bool cards = false;
  float cardFade = 0, cardEnd = 0;
  // `treeDistance` is the farthest any tree is drawn; cards take over from `impostorDistance`.
  static TreeRanges For(float treeDistance, float impostorDistance);
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  bool Init(const BakedFont* font, GLuint fontAtlas);

  // What the frame will show; cameras come back sorted by depth.
  void Collect(Engine& engine);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // The sky's colour at the horizon in `view` (the fog colour when there is fog).
  Color HorizonColor(const ViewSetup& view) const;
  // Nothing of the world is drawn: no meshes, terrains, lines, sprites or texts.
  bool worldEmpty() const {
    return groups_.empty() && terrains_.empty() && lines_.empty() && sprites_.empty() && texts_.empty();
  }
  // Renders the sun's shadow map around `eye`, looking along `forward`, out to `distance`.
  // Kept while the sun, the casters and the snapped centre stand still.
  void PrepareShadows(glm::vec3 eye, glm::vec3 forward, float distance);
  // Once per frame before the views of one head (both eyes, or one camera):
  // lays out the grass for the head's cell and culls the instance chunks once
  // for `cullViewProjection`, a frustum that holds every view drawn after it.
  void PrepareViews(glm::vec3 head, const glm::mat4& cullViewProjection);
  void Draw(const ViewSetup& view);
  // Builds one more of the shader forms the places draw with, ahead of the first frame that
  // needs it, on a frame that draws no terrain (the hub, the loading bar); false once all are built.
  bool WarmUp();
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
  // Chunks are contiguous in their buffer, so neighbours in it are drawn as one run. The
  // role of each chunk in this draw: seen (with the near or the far mesh), unseen (may be
  // drawn inside a run: the view clips it), or barred (must not be drawn: past the
  // distance, or drawn already).
  enum class ChunkRole : uint8_t { Unseen, Near, Far, Barred };
  struct Run {
    float nearest;
    GLint first;
    GLsizei count;
    bool far;
  };
  // Runs over the chunks of `role`, bridging unseen chunks of at most `bridge` instances in
  // all between two of them (and, for near runs, far chunks too: the near mesh stands in
  // for the far one there). The chunks drawn by a run become barred for later calls.
  static void AppendRuns(const std::vector<Chunk>& chunks, std::vector<ChunkRole>& roles,
                         const std::vector<float>& distances, ChunkRole role, size_t bridge,
                         std::vector<Run>& runs);
  // How many unseen instances of a mesh of `indices` a run may draw to save a call.
  static size_t BridgeFor(GLsizei indices);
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
                    GpuMesh* lod = nullptr, glm::vec3 eye = {}, float lodDistance = 0,
                    float maxDistance = 1e30f, bool shadowPass = false);
  void DrawOne(GpuMesh& mesh, const glm::mat4& model, const glm::vec4& color);
  TerrainGpu& TerrainData(const Terrain& terrain);
  void UpdateGrass(TerrainGpu& gpu, const Terrain& terrain, glm::vec3 eye);
  void DrawGeometry(bool shadowPass, glm::vec3 eye, const Frustum& frustum);
  // The passes live in files of their own: scene_renderer_terrain.cpp, scene_renderer_unlit.cpp.
  void DrawTerrain(const Terrain& terrain, bool shadowPass, glm::vec3 eye, const Frustum& frustum);
  void DrawUnlit(const ViewSetup& view);
  void DrawDebugLines(const ViewSetup& view);
  void SetLitUniforms(gl::Program& program, const ViewSetup& view);
  void SetSunUniforms(gl::Program& program);
  // The ground's patches for the head: steps by distance, rebuilt when they change.
  void UpdateGround(TerrainGpu& gpu, const Terrain& terrain, glm::vec3 head);
  void DrawGround(TerrainGpu& gpu, const Terrain& terrain, bool shadowPass, const Frustum& frustum);
  // Renders each tree prototype once from the side into the terrain's card atlas.
  void BakeCards(TerrainGpu& gpu, const Terrain& terrain);
  void DrawCards(TerrainGpu& gpu, const TreeRanges& ranges, const Frustum& frustum);
  void SetFogUniforms(gl::Program& program, const ViewSetup& view);
  void DrawSky(const ViewSetup& view);
  // Chunks of `chunks` the frame's cull frustum sees, nearest the head first (cached for the frame).
  const std::vector<std::pair<float, const Chunk*>>& Visible(const std::vector<Chunk>& chunks,
                                                             const Frustum& frustum, glm::vec3 eye,
                                                             bool shadowPass);
  uint64_t CasterSignature() const;

  // The forms of the shaders this view draws with, chosen by SelectPrograms.
  void SelectPrograms();
  // The lit form that samples a mesh's image, its uniforms set for this view on first use.
  gl::Program& TexturedLit();
  std::string texturedLitKey_;
  gl::Program* texturedLit_ = nullptr;
  gl::ProgramVariants litForms_, cardForms_, unlitForms_;
  std::vector<std::pair<gl::ProgramVariants*, std::string>> warmForms_;  // still to build, last first
  void QueueWarmForms();
  size_t FormCount() const { return litForms_.count() + cardForms_.count() + unlitForms_.count(); }
  size_t formsAtFrameStart_ = 0;
  gl::Program *lit_ = nullptr, *unlit_ = nullptr, *unlitNoFog_ = nullptr;
  gl::Program *treeLit_ = nullptr, *card_ = nullptr;  // trees that fade by distance, their cards
  gl::Program depth_, sky_, bake_;                   // the shadow map, the sky, the cards' atlas
  GpuMesh cardMesh_;
  ViewSetup currentView_;
  gl::TextureCache textures_;
  std::map<std::pair<PrimitiveMesh, int>, GpuMesh> meshes_;
  GpuMesh grassMesh_;
  GLuint unlitVao_ = 0, unlitVbo_ = 0, skyVao_ = 0;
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
  // Each group's instances as last uploaded, kept while the group stays the same: a still
  // scene's meshes are uploaded once, a group with something moving or gone again.
  struct GroupBatch {
    GLuint buffer = 0;
    std::vector<Instance> uploaded;
  };
  std::map<GroupKey, GroupBatch> batches_;
  void UploadBatches();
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
  float detailDensityScale_ = 1;
  float detailEdgeDensity_ = 1;
  float treeDistanceScale_ = 1;
  float impostorDistance_ = 1e6f;
  float terrainDetailDistance_ = 1e6f;
  // The frame's views: the head the grass follows and the one culling of the chunks.
  bool viewsPrepared_ = false;
  glm::vec3 head_{0};
  Frustum cull_{};
  std::map<const std::vector<Chunk>*, std::vector<std::pair<float, const Chunk*>>> visible_;
  std::vector<std::pair<float, const Chunk*>> scratchVisible_;
  std::vector<ChunkRole> scratchRoles_;
  std::vector<float> scratchDistances_;
  std::vector<Run> scratchRuns_;
  // What the shadow map in the texture was drawn for.
  struct ShadowKey {
    glm::mat4 lightViewProj{0};
    uint64_t casters = 0;
    int size = 0;
    bool operator==(const ShadowKey&) const = default;
  } shadowKey_;
  bool shadowValid_ = false;
  glm::quat shadowSunRotation_{1, 0, 0, 0};  // the sun's turn the map was last placed for
  glm::vec3 shadowCentre_{0};                // its snapped centre, in the light's axes
  RenderStats stats_;
};

}  // namespace solvane
