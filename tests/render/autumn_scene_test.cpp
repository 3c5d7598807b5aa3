// The autumn environment as it ships: the viewpoint and the landmarks stand on
// the terrain the scene draws, neither buried in it nor floating above it.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/terrain.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_manager.h"

namespace solvane {
namespace {

// The lowest world point of the node's mesh.
float MeshBottom(const SceneNode& node, PrimitiveMesh mesh) {
  const glm::mat4 toWorld = node.transform().localToWorldMatrix();
  float lowest = 1e9f;
  for (const glm::vec3& p : GenerateMesh(mesh, 24).positions)
    lowest = std::min(lowest, glm::vec3(toWorld * glm::vec4(p, 1)).y);
  return lowest;
}

TEST(AutumnScene, TheViewpointAndTheLandmarksStandOnTheGround) {
  Engine engine;
  SceneManager scenes{engine, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
  LogCapture log;
  Scene* scene = scenes.LoadSceneNow("AutumnDemo1");
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "the scene and its height map load cleanly";
  SceneNode* terrainNode = scene->FindByPath("Terrain");
  ASSERT_NE(terrainNode, nullptr);
  const Terrain* terrain = terrainNode->GetComponent<Terrain>();
  ASSERT_NE(terrain, nullptr);
  const glm::vec3 origin = terrainNode->transform().position();
  auto groundAt = [&](glm::vec3 p) { return origin.y + terrain->SampleHeight(p); };

  const SceneNode* camera = engine.FindWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  const glm::vec3 eye = camera->transform().position();
  EXPECT_GT(eye.y - groundAt(eye), 1.2f) << "the eye is above the ground at standing height";
  EXPECT_LT(eye.y - groundAt(eye), 3.0f);

  int checked = 0;
  scene->FindByPath("Landmarks")->Visit(false, [&](const SceneNode& n) {
    if (const auto* mesh = n.GetComponent<MeshRenderer>()) {
      if (n.name() == "Crown") return true;  // sits on its trunk
      const float bottom = MeshBottom(n, mesh->mesh);
      const float ground = groundAt(n.transform().position());
      EXPECT_LT(bottom - ground, 0.05f) << n.path() << " floats above the ground";
      EXPECT_GT(bottom - ground, -0.3f) << n.path() << " is buried in the ground";
      ++checked;
    }
    return true;
  });
  EXPECT_EQ(checked, 6) << "three trunks and three stones";
  // The forest stands inside the drawn ground (its trees are placed on it by the terrain).
  for (const TreeInstance& tree : terrain->treeInstances) {
    EXPECT_TRUE(tree.position.x > 0 && tree.position.x < terrain->size.x && tree.position.z > 0 &&
                tree.position.z < terrain->size.z);
  }
}

}  // namespace
}  // namespace solvane
