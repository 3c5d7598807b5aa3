#pragma once
// The consent screen: its start seeds the first-run preference values, then
// moves the menu on to the main view.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

class Gdpr : public Behaviour {
  SOLVANE_COMPONENT(Gdpr, Behaviour)

  Ref<class StartSceneManager> StartSceneManager;

  void Start() override;
  void OpenURL(const std::string& url);
};

}  // namespace solvane
