/*
 * Fills a scene from code and hands back plain pointers to its main parts. The global render
 * settings are reset first, then the terrain is shaped, and only after that are the camera, box,
 * line and label placed, because their heights are sampled from the finished ground. One seed
 * drives both the terrain noise and the tree scatter. The returned pointers own nothing and hold
 * only while their nodes live.
 */
#include "demo/render_demo_scene.h"

#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/terrain.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"

namespace solvane {

DemoScene BuildDemoScene(Engine& engine, Scene& scene, const DemoSceneOptions& o) {
  DemoScene d;
  RenderSettings& rs = RenderSettings::Current();
  // Starting from the defaults also drops what an earlier scene set in fields that are not
  // assigned below.
  rs = RenderSettings{};
  rs.fog = o.fog;
  rs.fogMode = FogMode::Exponential;
  rs.fogDensity = 0.012f;
  rs.fogColor = {0.72f, 0.78f, 0.84f, 1};
  rs.skyColor = {0.52f, 0.70f, 0.90f, 1};
  rs.ambientLight = {0.32f, 0.34f, 0.38f, 1};

  const float S = o.terrainSize;
  SceneNode* t = engine.CreateNode("Terrain", &scene);
  d.terrain = t->AddComponent<Terrain>();
  d.terrain->size = {S, 14, S};
  d.terrain->seed = int(o.seed);
  d.terrain->noiseScale = 0.012f;
  d.terrain->heightmapResolution = 129;
  d.terrain->treePrototypes = {TreePrototype{}};
  TreePrototype round;
  round.crownMesh = PrimitiveMesh::Sphere;
  round.crownColor = {0.24f, 0.48f, 0.16f, 1};
  round.crownScale = {2.6f, 2.6f, 2.6f};
  round.crownHeight = 2.6f;
  d.terrain->treePrototypes.push_back(round);
  if (o.grass) d.terrain->detailPrototypes = {DetailPrototype{}};
  d.terrain->detailObjectDistance = 60;
  d.terrain->GenerateFromNoise();
  Random random(o.seed);
  std::vector<TreeInstance> trees;
  // A tree that falls in the clearing is dropped, not drawn again, so o.trees is an upper limit on
  // the number planted.
  for (int i = 0; i < o.trees; ++i) {
    TreeInstance tree;
    // Trees keep 2 units from the edges, so terrainSize has to exceed 4 for the range to have any
    // width.
    tree.position = {random.Range(2.0f, S - 2), 0, random.Range(2.0f, S - 2)};
    // Keep the clearing in front of the camera open.
    if (glm::length(glm::vec2(tree.position.x, tree.position.z) - glm::vec2(S * 0.5f, S * 0.5f + 12)) < 14)
      continue;
    tree.prototypeIndex = random.Range(0, 2);
    tree.heightScale = random.Range(0.8f, 1.4f);
    tree.widthScale = random.Range(0.8f, 1.2f);
    tree.rotation = random.Range(0.0f, 360.0f);
    trees.push_back(tree);
  }
  d.terrain->SetTreeInstances(std::move(trees));

  const glm::vec3 centre(S * 0.5f, 0, S * 0.5f);
  // Usable only once GenerateFromNoise has shaped the terrain. It holds d by reference, so it must
  // not outlive this call.
  auto ground = [&](float x, float z) { return d.terrain->SampleHeight({x, 0, z}); };

  SceneNode* sun = engine.CreateNode("Sun", &scene);
  sun->SetTag("Sun");
  sun->transform().SetEulerAngles({50, -40, 0});
  d.sun = sun->AddComponent<Light>();
  d.sun->color = {1, 0.96f, 0.88f, 1};
  d.sun->intensity = 1.0f;
  d.sun->shadows = o.shadows;
  d.sun->shadowStrength = 0.8f;

  SceneNode* cam = engine.CreateNode("Main Camera", &scene);
  cam->SetTag("MainCamera");
  // With the default size of 200 the eye stands at x 100, z 100, which is 12 from the clearing's
  // centre at z 112 and so inside its radius of 14.
  glm::vec3 eye = centre + glm::vec3(0, ground(centre.x, centre.z) + 2.2f, 0);
  cam->transform().SetPosition(eye);
  cam->transform().SetEulerAngles({8, 0, 0});
  d.camera = cam->AddComponent<Camera>();
  d.camera->farClipPlane = 400;

  glm::vec3 boxAt(centre.x + 1.5f, 0, centre.z + 9);
  boxAt.y = ground(boxAt.x, boxAt.z) + 0.9f;
  d.box = engine.CreateNode("Box", &scene);
  d.box->transform().SetPosition(boxAt);
  d.box->transform().SetEulerAngles({0, 30, 0});
  d.box->transform().SetLocalScale(glm::vec3(1.6f));
  d.box->AddComponent<MeshRenderer>()->color = {0.85f, 0.6f, 0.25f, 1};

  d.line = engine.CreateNode("Line", &scene);
  auto* line = d.line->AddComponent<LineRenderer>();
  line->startWidth = line->endWidth = 0.1f;
  line->color = Color::Red();
  glm::vec3 from(centre.x - 3.0f, 0, centre.z + 7);
  from.y = ground(from.x, from.z) + 0.6f;
  // The offset of 0.8 is half the box's scale of 1.6, so the line ends near the box's side, not at
  // its centre.
  line->positions = {from, boxAt + glm::vec3(-0.8f, 0, 0)};

  d.label = engine.CreateNode("Label", &scene);
  d.label->transform().SetPosition(boxAt + glm::vec3(0, 2.2f, 0));
  auto* text = d.label->AddComponent<TextMesh>();
  text->text = "Solvane: żółw";
  text->characterSize = 0.5f;
  text->anchor = TextAnchor::MiddleCenter;
  text->color = Color::White();
  return d;
}

}  // namespace solvane
