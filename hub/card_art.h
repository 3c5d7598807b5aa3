#pragma once
// The shop's pictures: the build renders one per catalogue app from its scene
// (tools/make_thumbnails.cpp), and a backdrop for the hub. A build that could
// not render them (no OpenGL at all) has none: then the catalogue, and so the
// cards, the item panel and the loading screen, show each app's glyph from
// `glyphFolder` (the file of the same name), the backdrop goes, and one line
// says so. Runs on creation, before anything shows a picture.

#include <string>

#include "platform/scene/engine.h"

namespace solvane {

namespace ui {
class Image;
class Label;
}  // namespace ui

class StartSceneManager;

class CardArt : public Behaviour {
  SOLVANE_COMPONENT(CardArt, Behaviour)

  Ref<class StartSceneManager> StartSceneManager;
  Ref<SceneNode> cards;     // the shop's grid: its images that show a missing picture take the glyph
  Ref<ui::Image> backdrop;  // the hub's place behind its panels; hidden without its picture
  std::string glyphFolder = "icons";

  void Awake() override;
  // How many catalogue pictures were missing and took their glyphs.
  int missingPictures() const { return missing_; }

 private:
  int missing_ = 0;
};

// The picture of the current item and its title, on the panel this sits on
// (the interstitial and the loading screen), each time it is shown; with no
// picture in the catalogue the image is hidden rather than left blank.
class LoadingPicture : public Behaviour {
  SOLVANE_COMPONENT(LoadingPicture, Behaviour)

  Ref<ui::Image> picture;
  Ref<ui::Label> title;

  void OnEnable() override;
};

}  // namespace solvane
