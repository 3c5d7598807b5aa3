#include "scenes/meditation/meditation_scene_manager.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/scene/scene_manager.h"

namespace solvane {

namespace {

Ref<MeditationSceneManager>& SurvivingManager() {
  static Ref<MeditationSceneManager> instance;
  return instance;
}

}  // namespace

SOLVANE_REGISTER(MeditationSceneManager) {
  using M = MeditationSceneManager;
  t.Field("playButtonObj", &M::playButtonObj);
  t.Field("pauseButtonObj", &M::pauseButtonObj);
  t.Field("resetButtonObj", &M::resetButtonObj);
  t.Field("audioSource", &M::audioSource);
  t.Field("progressSlider", &M::progressSlider);
  t.Field("timeObj", &M::timeObj);
  t.Field("isDraggingSlider", &M::isDraggingSlider);
  t.Field("isAudioPlaying", &M::isAudioPlaying);
  t.Method("PlayAudio", &M::PlayAudio);
  t.Method("PauseAudio", &M::PauseAudio);
  t.Method("StopAudio", &M::StopAudio);
  t.Method("BeginDragSlider", &M::BeginDragSlider);
  t.Method("EndDragSlider", &M::EndDragSlider);
  t.Method("LoadNextScene", &M::LoadNextScene);
  t.Method("ReloadCurrentScene", &M::ReloadCurrentScene);
  t.Method("LoadSceneByName", &M::LoadSceneByName);
}

MeditationSceneManager* MeditationSceneManager::Instance() { return SurvivingManager().Get(); }

void MeditationSceneManager::Awake() {
  if (MeditationSceneManager* first = Instance(); first && first != this) {
    first->copyArrived_ = true;
    Engine::Current().Destroy(node());
    return;
  }
  SurvivingManager() = Ref<MeditationSceneManager>(this);
  scene_ = Ref<Scene>(node().scene());
  SceneManager::Get().DontDestroyOnLoad(node());
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  auto buttonOf = [](const Ref<SceneNode>& obj) {
    return Ref<ui::Button>(obj ? obj->GetComponent<ui::Button>() : nullptr);
  };
  playButton = buttonOf(playButtonObj);
  pauseButton = buttonOf(pauseButtonObj);
  resetButton = resetButtonObj;
  timeText = timeObj;
  UpdateButtonVisibility();
  if (ui::Slider* slider = progressSlider.Get())
    slider->onValueChanged.AddListener([self = Ref<MeditationSceneManager>(this)](float value) {
      if (MeditationSceneManager* m = self.Get()) m->OnSliderValueChanged(value);
    });
}

void MeditationSceneManager::OnDestroy() {
  if (SurvivingManager().Get() == this) SurvivingManager().Reset();
}

void MeditationSceneManager::Update() {
  if (Instance() != this) return;  // a later copy, gone at the end of this frame
  FollowSceneChange();
  if (Instance() != this) return;
  AudioSource* source = audioSource.Get();
  ui::Slider* slider = progressSlider.Get();
  const bool hasClip = source && source->clip && source->clip->length() > 0;
  // A source that stopped by itself since the last frame has played to the end.
  if (hasClip && sourcePlaying_ && !source->isPlaying()) EndTrack();
  sourcePlaying_ = source && source->isPlaying();
  if (!isDraggingSlider && hasClip && slider)
    // The playback moves the slider without seeking: only the player's moves
    // seek. Moved by the notifying setter, a stop's rewind to 0 and the end's
    // seeked and started the track again.
    slider->SetValueWithoutNotify(atEnd_ ? 1.0f : source->time / source->clip->length());
  UpdateRemainingTimeDisplay();
}

void MeditationSceneManager::EndTrack() {
  if (AudioSource* source = audioSource.Get(); source && source->isPlaying()) source->Stop();
  sourcePlaying_ = false;
  atEnd_ = true;
  isAudioPlaying = false;
  UpdateButtonVisibility();
}

void MeditationSceneManager::FollowSceneChange() {
  // Only once the scene it ran in is gone: an asynchronous load builds the next
  // scene while the old one is still the active one.
  if (scene_) return;
  const bool successor = ownLoad_ || copyArrived_;
  scene_ = Ref<Scene>(SceneManager::Get().GetActiveScene());
  ownLoad_ = copyArrived_ = false;
  if (successor) return;
  // Left for a scene of its own (the hub): as leaving by name, without a load of ours.
  StopAudio();
  node().SetActive(false);  // not drawn over that scene for the frame the removal waits
  Engine::Current().Destroy(node());
}

void MeditationSceneManager::PlayAudio() {
  // From the end, Play starts the track over (the stopped source stands at 0).
  atEnd_ = false;
  if (AudioSource* source = audioSource.Get()) {
    source->Play();
    sourcePlaying_ = source->isPlaying();
  }
  isAudioPlaying = true;
  UpdateButtonVisibility();
}

void MeditationSceneManager::PauseAudio() {
  if (AudioSource* source = audioSource.Get()) source->Pause();
  sourcePlaying_ = false;
  isAudioPlaying = false;
  UpdateButtonVisibility();
}

void MeditationSceneManager::StopAudio() {
  if (AudioSource* source = audioSource.Get()) source->Stop();
  sourcePlaying_ = atEnd_ = false;
  isAudioPlaying = false;
  UpdateButtonVisibility();
}

void MeditationSceneManager::LoadNextScene() {
  SceneManager& scenes = SceneManager::Get();
  const Scene* active = scenes.GetActiveScene();
  const int count = scenes.sceneCountInBuildSettings();
  if (!active || count <= 0) return;
  ownLoad_ = scenes.LoadScene((active->buildIndex() + 1) % count) || ownLoad_;
}

void MeditationSceneManager::ReloadCurrentScene() {
  SceneManager& scenes = SceneManager::Get();
  if (const Scene* active = scenes.GetActiveScene())
    ownLoad_ = scenes.LoadScene(active->buildIndex()) || ownLoad_;
}

void MeditationSceneManager::LoadSceneByName(const std::string& sceneName) {
  StopAudio();
  Engine::Current().Destroy(node());
  SceneManager::Get().LoadScene(sceneName);
}

void MeditationSceneManager::OnSliderValueChanged(float value) {
  AudioSource* source = audioSource.Get();
  if (!source || !source->clip) return;
  // A seek to the end is the end: played from there, the source would start over.
  if (value >= 1) return EndTrack();
  atEnd_ = false;
  source->time = source->clip->length() * value;
  // Seeking plays, but the playing flag and the buttons stay as they are.
  if (!source->isPlaying()) source->Play();
  sourcePlaying_ = source->isPlaying();
}

void MeditationSceneManager::UpdateButtonVisibility() {
  if (SceneNode* play = playButtonObj.Get()) play->SetActive(!isAudioPlaying);
  if (SceneNode* pause = pauseButtonObj.Get()) pause->SetActive(isAudioPlaying);
}

std::string MeditationSceneManager::FormatRemaining(double seconds) {
  const long long ms = std::llround(seconds * 1000.0);
  const long long minutes = ms / 60000 % 60, wholeSeconds = ms / 1000 % 60;
  return fmt::format("{:02}:{:02}", minutes, wholeSeconds);
}

void MeditationSceneManager::UpdateRemainingTimeDisplay() {
  AudioSource* source = audioSource.Get();
  ui::Text* label = timeText.Get();
  if (!source || !source->clip || !label) return;
  label->text = FormatRemaining(atEnd_ ? 0.0 : double(source->clip->length()) - double(source->time));
}

}  // namespace solvane
