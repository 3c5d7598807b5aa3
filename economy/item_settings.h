#pragma once
// The item panel ("ItemSettings" state of the start menu): the current item's
// title and icon from the catalogue. The panel fills itself as it opens and
// again half a second after each opening, which lets its start find the title
// and icon first on the opening where the enable comes before the start.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

class StartSceneManager;

namespace ui {
class Image;
class Label;
}  // namespace ui

class ItemSettings : public Behaviour {
  SOLVANE_COMPONENT(ItemSettings, Behaviour)

  Ref<class StartSceneManager> StartSceneManager;
  Ref<SceneNode> spritesManagerObj;
  Ref<SceneNode> ItemTitleObj;
  Ref<SceneNode> ItemIconObj;
  std::string currentItem;
  Ref<ui::Image> imageIcon;
  Ref<ui::Label> textTitle;

  void Start() override;
  void OnEnable() override;

  void SetItemPropertiesInvoke();
  void SetItemProperties(const Ref<ui::Image>& imageIcon, const Ref<ui::Label>& textTitle);

 private:
  // Sets the title and icon from the catalogue; `report` writes the warnings for what is missing.
  void Fill(const Ref<ui::Image>& icon, const Ref<ui::Label>& title, bool report);
};

}  // namespace solvane
