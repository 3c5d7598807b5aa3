#pragma once
// An environment scene built in code: terrain with trees and grass, a sun,
// a lit box, a red line and a text label. The render demo and the render
// benchmark draw it.

#include "platform/render/light.h"

namespace solvane {

class Engine;
class Scene;
class Camera;
class Light;
class Terrain;
class SceneNode;

struct DemoSceneOptions {
  int trees = 300;
  bool grass = true;
  LightShadows shadows = LightShadows::Soft;
  bool fog = true;
  float terrainSize = 200;
  unsigned seed = 7;
};

struct DemoScene {
  Camera* camera = nullptr;
  Light* sun = nullptr;
  Terrain* terrain = nullptr;
  SceneNode* box = nullptr;
  SceneNode* line = nullptr;
  SceneNode* label = nullptr;
};

DemoScene BuildDemoScene(Engine& engine, Scene& scene, const DemoSceneOptions& options = {});

}  // namespace solvane
