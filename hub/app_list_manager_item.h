#pragma once
// An entry of the start scene's app list: the app's name with a lock, switched
// on or off by a click and remembered under "<node name>AppEnabled". It does
// not launch anything.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

namespace ui {
class Image;
class Label;
}  // namespace ui

class AppListManagerItem : public Behaviour {
  SOLVANE_COMPONENT(AppListManagerItem, Behaviour)

  bool appEnabled = false;
  std::string appEnabledKey;
  Ref<ui::Label> text;
  Ref<ui::Image> lockImage;

  void Start() override;
  void OnClick();

 private:
  void UpdateDisplay();
};

}  // namespace solvane
