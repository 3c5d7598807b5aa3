#pragma once
// One line of text shown over the game for a few seconds, to tell the player
// that something they asked for did not happen (a page that could not be
// opened, progress that could not be saved). It takes no taps. The scene puts one on a node that stays active;
// its `Box` (with the label `Text` inside) is shown while a notice is up.

#include <string>
#include <string_view>

#include "platform/scene/engine.h"
#include "platform/ui/label.h"

namespace solvane::ui {

class NoticeLine : public Behaviour {
  SOLVANE_COMPONENT(NoticeLine, Behaviour)

  Ref<SceneNode> Box;
  Ref<Label> Text;
  float seconds = 4;  // how long a notice stays

  void Update() override;
  void Show(const std::string& text);
  void Hide();
  // Shows `text` on the first notice line of the loaded scenes; false (with a
  // warning) when no scene has one.
  static bool Post(const std::string& text);

 private:
  int shown_ = 0;  // numbers the notices, so an older one's time-out leaves a newer one up
  bool toldNotSaved_ = false;  // the store's failing commits were told; told again after one succeeds
  Routine HideAfter(int notice);
};

// Opens `address` in the browser or the store app (os::OpenURL); when that
// fails, the player reads so in a notice. Returns whether it was opened.
bool OpenPageOrSayWhy(std::string_view address);

// The notice of a page that could not be opened.
inline constexpr const char* kPageNotOpened = "The page could not be opened on this device.";
// The notice of a store commit that failed.
inline constexpr const char* kProgressNotSaved =
    "Your progress could not be saved. Free some space on the device and try again.";

}  // namespace solvane::ui
