#pragma once
// The guided meditation: one track, play / pause / reset buttons, a slider
// that follows the playback and seeks when moved, and the time left as mm:ss.
// The first manager survives scene loads with its object (the scene puts the
// controls under it, so they survive with it); a later one removes its own
// object. Leaving by name stops the track and ends the survivor, and so does
// any other way out to a scene that is not the meditation's successor (the
// viewer's close button, a load made elsewhere): the hub never shows the
// controls or plays the track. Its successors are the scenes it loads itself
// (next, reload) and a scene that brings a meditation of its own.

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace solvane {

class MeditationSceneManager : public Behaviour {
  SOLVANE_COMPONENT(MeditationSceneManager, Behaviour)

  Ref<SceneNode> playButtonObj, pauseButtonObj;  // shown and hidden by the playing state
  Ref<ui::Button> resetButtonObj;
  Ref<ui::Button> playButton, pauseButton, resetButton;
  Ref<AudioSource> audioSource;
  Ref<ui::Slider> progressSlider;
  bool isDraggingSlider = false;
  Ref<ui::Text> timeObj;
  Ref<ui::Text> timeText;
  bool isAudioPlaying = false;

  // The surviving manager (null when there is none).
  static MeditationSceneManager* Instance();

  void PlayAudio();
  void PauseAudio();
  void StopAudio();
  void BeginDragSlider() { isDraggingSlider = true; }
  void EndDragSlider() { isDraggingSlider = false; }
  void LoadNextScene();
  void ReloadCurrentScene();
  void LoadSceneByName(const std::string& sceneName);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // "mm:ss" of a time span: minutes within the hour and whole seconds, the
  // span first rounded to whole milliseconds.
  static std::string FormatRemaining(double seconds);

 private:
  // Ends the surviving manager when the scene that replaced its own is no successor.
  void FollowSceneChange();
  void OnSliderValueChanged(float value);
  void UpdateButtonVisibility();
  void UpdateRemainingTimeDisplay();
  // The track has played (or been seeked) to its end: stopped, shown at its
  // end with nothing left, Play offered.
  void EndTrack();

  Ref<Scene> scene_;            // the scene the survivor runs in; null once that is unloaded
  bool ownLoad_ = false;        // the manager itself asked for the pending load
  bool copyArrived_ = false;    // a loaded scene brought a meditation of its own
  bool sourcePlaying_ = false;  // the source played when the manager last looked
  bool atEnd_ = false;          // the track stands at its end (the stopped source at 0)
};

}  // namespace solvane
