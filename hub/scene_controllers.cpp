/*
 * Registers and runs two small controllers that ask the scene manager for a scene by name, one on
 * request and one by itself after a short delay.
 */
#include "hub/scene_controllers.h"

#include "platform/scene/scene_manager.h"

namespace solvane {

SOLVANE_REGISTER(MainSceneController) { t.Method("LoadScene", &MainSceneController::LoadScene); }

// As a friend, this struct can take the address of the private LoadStartScene, which registration
// needs.
struct HallSceneManagerFields {
  static void Register(TypeBuilder<HallSceneManager>& t) {
    t.Method("LoadStartScene", &HallSceneManager::LoadStartScene);
  }
};

SOLVANE_REGISTER(HallSceneManager) { HallSceneManagerFields::Register(t); }

void MainSceneController::LoadScene(const std::string& sceneName) {
  SceneManager::Get().LoadScene(sceneName);
}

void HallSceneManager::Start() { Invoke("LoadStartScene", 0.5f); }

void HallSceneManager::LoadStartScene() { SceneManager::Get().LoadScene("Start"); }

}  // namespace solvane
