#pragma once
// The quality selector of the settings panel: one button per graphics quality
// level, the button at position p (counted from 1 in hierarchy order) standing
// for level p. The choice is applied, stored under "QualityLevel" and shown by
// the buttons' colours; the stored level is applied each time the selector
// starts. For a mini-game the title and the first two rows are hidden.

#include <vector>

#include "platform/core/color.h"
#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;
namespace ui {
class Button;
}

class QualityController : public Behaviour {
  SOLVANE_COMPONENT(QualityController, Behaviour)

  std::vector<Ref<ui::Button>> qualityButtons;
  Color selectedButtonColor = Color::White();
  Color deselectedButtonColor = Color::White();
  Color selectedTextColor = Color::White();
  Color deselectedTextColor = Color::White();
  int currentQualityLevel = 0;
  Ref<StartSceneManager> startSceneManager;
  bool minigame = false;
  Ref<SceneNode> Title;
  Ref<SceneNode> QualityRow1;
  Ref<SceneNode> QualityRow2;
  Ref<SceneNode> QualityRow3;

  void Start() override;
  void SetQualityLevel(int level);
  void UpdateButtonColors();
};

// Applies the stored "QualityLevel" when its scene starts: the selector sits
// in panels that start only when first shown, and the level must hold from
// the first frame of a run. Nothing when no level was chosen yet.
class StoredQualityLevel : public Behaviour {
  SOLVANE_COMPONENT(StoredQualityLevel, Behaviour)

  void Start() override;
};

// A quality button's own name marks it as one ("...Settings...", case-sensitive).
bool IsQualityButtonName(const std::string& name);

}  // namespace solvane
