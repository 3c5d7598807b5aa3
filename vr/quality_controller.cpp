/*
 * Applies a graphics quality level, stores it and colours the buttons to match.
 * QualityController's Start binds the buttons, then takes over the stored level or, if there is
 * none, stores the current one; a click goes through SetQualityLevel, which does all three steps.
 * A button's level is its index among the collected buttons plus one, and binding and colouring
 * must use the same rule. StoredQualityLevel applies the same stored key without touching any
 * button.
 */
#include "vr/quality_controller.h"

#include <string>

#include "game/pref_keys.h"
#include "hub/app_catalogue.h"
#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "vr/game_settings.h"

namespace solvane {

SOLVANE_REGISTER(QualityController) {
  using Q = QualityController;
  t.Field("selectedButtonColor", &Q::selectedButtonColor);
  t.Field("deselectedButtonColor", &Q::deselectedButtonColor);
  t.Field("selectedTextColor", &Q::selectedTextColor);
  t.Field("deselectedTextColor", &Q::deselectedTextColor);
  t.Field("currentQualityLevel", &Q::currentQualityLevel);
  t.Field("minigame", &Q::minigame);
  t.Field("Title", &Q::Title);
  t.Field("QualityRow1", &Q::QualityRow1);
  t.Field("QualityRow2", &Q::QualityRow2);
  t.Field("QualityRow3", &Q::QualityRow3);
  t.Method("SetQualityLevel", &Q::SetQualityLevel);
  t.Method("UpdateButtonColors", &Q::UpdateButtonColors);
}

SOLVANE_REGISTER(StoredQualityLevel) {}

void StoredQualityLevel::Start() {
  Prefs* prefs = Engine::Current().prefs();
  const int stored = prefs ? prefs->GetInt(keys::kQualityLevel, -1) : -1;
  // -1 stands for no stored choice. A level that is already active is not set again.
  if (stored != -1 && stored != QualitySettings::GetQualityLevel()) QualitySettings::SetQualityLevel(stored);
}

bool IsQualityButtonName(const std::string& name) { return name.find("Settings") != std::string::npos; }

void QualityController::Start() {
  startSceneManager = FindStartSceneManager();
  if (OnMiniGameLaunchScreen(node(), startSceneManager.Get())) {
    Log::Info("Minigame Quality Settings");
    for (const Ref<SceneNode>* n : {&Title, &QualityRow1, &QualityRow2}) SetActive(*n, false);
    minigame = true;
  }

  qualityButtons.clear();
  // Keeps the other buttons in the list too, because the positions are what give the levels.
  for (ui::Button* b : node().GetComponentsInChildren<ui::Button>()) qualityButtons.emplace_back(b);
  for (size_t i = 0; i < qualityButtons.size(); ++i) {
    ui::Button* b = qualityButtons[i].Get();
    // Skipping does not close the gap: if the second of three buttons has another kind of name,
    // the remaining two stand for levels 1 and 3.
    if (!IsQualityButtonName(b->node().name())) continue;
    const int level = int(i) + 1;
    // The level is captured by value, one per button, and the controller through a Ref that is
    // checked at the click, so a controller that is gone is not called.
    b->onClick.AddListener([self = Ref<QualityController>(this), level] {
      if (QualityController* q = self.Get()) q->SetQualityLevel(level);
    });
  }

  Prefs* prefs = Engine::Current().prefs();
  const int stored = prefs ? prefs->GetInt(keys::kQualityLevel, -1) : -1;
  if (stored == -1) {
    currentQualityLevel = QualitySettings::GetQualityLevel();
    // Writes the level in force as if it had been chosen, so later starts find a stored level and
    // apply it.
    if (prefs) prefs->SetInt(keys::kQualityLevel, currentQualityLevel);
  } else {
    currentQualityLevel = stored;
    QualitySettings::SetQualityLevel(stored);
  }
  UpdateButtonColors();
}

void QualityController::SetQualityLevel(int level) {
  // Must be set before UpdateButtonColors, which compares each button's level with this field.
  currentQualityLevel = level;
  QualitySettings::SetQualityLevel(level);
  if (Prefs* prefs = Engine::Current().prefs()) prefs->SetInt(keys::kQualityLevel, level);
  UpdateButtonColors();
  Log::Info("Quality level changed to: " + std::to_string(level));
}

void QualityController::UpdateButtonColors() {
  for (size_t i = 0; i < qualityButtons.size(); ++i) {
    ui::Button* b = qualityButtons[i].Get();
    // The list is built once in Start, so a button may be gone by now; its entry stays and the
    // positions of the others do not shift.
    if (!b || !IsQualityButtonName(b->node().name())) continue;
    const bool chosen = currentQualityLevel == int(i) + 1;
    const Color& background = chosen ? selectedButtonColor : deselectedButtonColor;
    const Color& label = chosen ? selectedTextColor : deselectedTextColor;
    // The background keeps its own alpha and takes only the colour, while the text below is made
    // fully opaque.
    if (auto* image = b->GetComponent<ui::Image>())
      image->color = Color{background.r, background.g, background.b, image->color.a};
    if (auto* text = b->node().GetComponentInChildren<ui::Text>(true))
      text->color = Color{label.r, label.g, label.b, 1};
  }
}

}  // namespace solvane
