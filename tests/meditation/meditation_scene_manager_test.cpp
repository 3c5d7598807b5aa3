/*
 * Checks the meditation scene's manager by calling it, its slider or the drag handler directly,
 * stepping the engine in tenths of a second and comparing the audio source, label and buttons with
 * values worked out by hand. The fixture builds five small scenes, loads the one with the manager
 * and gives its source a silent 300-second clip. The manager is found through Instance() and can
 * outlive its scene, so the last two tests follow it across loads. The slider acts both ways:
 * playback moves it and moving it seeks, so several tests check that one direction does not set
 * off the other.
 */
#include "scenes/meditation/meditation_scene_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "../scene/scene_assets.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "scenes/meditation/slider_drag_handler.h"

namespace solvane {
namespace {

TEST(MeditationTimeLabel, MinutesAndSecondsOfTheTimeLeft) {
  struct Case {
    double seconds;
    const char* shown;
    const char* why;
  };
  // The time is rounded to milliseconds and then cut to seconds: 59.9996 becomes 60000 ms and
  // shows 01:00, while 59.9994 becomes 59999 ms and shows 00:59. Hours are dropped, so 3725 s,
  // which is 1 h 2 min 5 s, shows 02:05.
  for (const Case& c : {
           Case{74.9, "01:14", "seconds truncated, not rounded"},
           Case{5, "00:05", "two digits each"},
           Case{0, "00:00", "the end"},
           Case{359.5, "05:59", "a six-minute track half a second in"},
           Case{59.9996, "01:00", "rounded to whole milliseconds first"},
           Case{59.9994, "00:59", "below the half millisecond"},
           Case{3725, "02:05", "over an hour: the minutes within the hour"},
           Case{3600, "00:00", "a whole hour"},
       })
    EXPECT_EQ(MeditationSceneManager::FormatRemaining(c.seconds), c.shown) << c.seconds << ": " << c.why;
}

// The scene's pieces as a meditation scene wires them: the manager with its
// audio source, the buttons, the slider with its drag handler and the label
// under it (so they survive with it), one of five scenes of the build.
const char* kMeditation = R"({"nodes": [
  {"name": "Manager", "components": [
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "MeditationSceneManager", "fields": {
      "playButtonObj": {"node": "Manager/Play"}, "pauseButtonObj": {"node": "Manager/Pause"},
      "resetButtonObj": {"node": "Manager/Reset"},
      "progressSlider": {"node": "Manager/Slider", "component": "Slider"},
      "timeObj": {"node": "Manager/Time"}}}],
   "children": [
    {"name": "Play", "components": [{"type": "Button"}]},
    {"name": "Pause", "components": [{"type": "Button"}]},
    {"name": "Reset", "components": [{"type": "Button"}]},
    {"name": "Slider", "components": [{"type": "Slider"},
      {"type": "SliderDragHandler", "fields": {"meditationSceneManager": {"node": "Manager", "component": "MeditationSceneManager"}}}]},
    {"name": "Time", "components": [{"type": "Text"}]}]}]})";

class MeditationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The digit in each name is the scene's place in the build list below, with the meditation at
    // index 2.
    for (const char* name : {"S0", "S1", "S3", "S4"})
      assets.Scene(name, std::string(R"({"nodes": [{"name": "In)") + name + R"("}]})");
    assets.Scene("Meditation", kMeditation);
    assets.Build({"S0", "S1", "Meditation", "S3", "S4"});
    // The list is read from the asset root, so this comes after Build. Loading the next scene
    // depends on its order.
    scenes.SetBuildList(BuildList::Load(assets.root()));
    ASSERT_TRUE(scenes.LoadSceneNow("Meditation"));
    // No frame has run yet, so the manager has to register itself during the load.
    manager = MeditationSceneManager::Instance();
    ASSERT_TRUE(manager);
    source = manager->audioSource.Get();
    ASSERT_TRUE(source);
    // Five minutes at a low rate: the rules do not hear the samples.
    auto clip = std::make_shared<AudioClip>();
    // 30000 samples at 100 a second last 300 s, so a slider value of 0.5 means 150 s and one frame
    // moves the slider by 1/3000.
    clip->frequency = 100;
    clip->samples.assign(300 * 100, 0.0f);
    source->clip = clip;
    slider = manager->progressSlider.Get();
    drag = slider->GetComponent<SliderDragHandler>();
  }
  // The result is dereferenced unchecked, so the name must be a child listed in kMeditation.
  SceneNode& Child(const char* name) { return *manager->node().FindChild(name); }
  // Both halves matter: this is false when the two buttons show together.
  bool PlayShown() { return Child("Play").activeSelf() && !Child("Pause").activeSelf(); }
  std::string TimeShown() { return Child("Time").GetComponent<ui::Text>()->text; }
  // Ten frames are one second of playback.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.1f);
  }
  // With no active scene the comparison fails with a readable name instead of crashing on null.
  std::string ActiveScene() { return scenes.GetActiveScene() ? scenes.GetActiveScene()->name() : "none"; }

  test::TempAssets assets;
  Engine engine;
  // Built from the engine and the asset folder, so it is declared after both and destroyed before
  // them.
  SceneManager scenes{engine, assets.root()};
  // These four pointers own nothing. A test that lets the manager end must fetch them again before
  // using them.
  MeditationSceneManager* manager = nullptr;
  AudioSource* source = nullptr;
  ui::Slider* slider = nullptr;
  SliderDragHandler* drag = nullptr;
};

TEST_F(MeditationTest, PlayPauseAndStopDriveTheSourceAndTheButtons) {
  EXPECT_TRUE(manager->playButton && manager->pauseButton && manager->resetButton && manager->timeText);
  EXPECT_TRUE(PlayShown()) << "at creation play shows and pause is hidden";
  // The clip was assigned after the load, so a frame has to run before the label can show its
  // length.
  Frames(1);
  EXPECT_EQ(TimeShown(), "05:00");
  manager->PlayAudio();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(Child("Pause").activeSelf());
  EXPECT_FALSE(Child("Play").activeSelf());
  Frames(25);
  // 297.5 is cut to 297, which is 4 minutes and 57 seconds.
  EXPECT_EQ(TimeShown(), "04:57") << "2.5 s played: 297.5 s left";
  EXPECT_NEAR(slider->value(), 2.5f / 300, 1e-4f) << "the slider follows the playback";
  manager->PauseAudio();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(PlayShown());
  // If the clock still ran, this second would take the label to 04:56.
  Frames(10);
  EXPECT_NEAR(source->time, 2.5f, 1e-4f) << "paused: the position stands, nothing seeks";
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(TimeShown(), "04:57");
  // Hidden first, because a visible button could not tell "left alone" from "shown again by play
  // or stop".
  Child("Reset").SetActive(false);
  manager->PlayAudio();
  manager->StopAudio();
  EXPECT_FALSE(Child("Reset").activeSelf()) << "the reset button is never changed";
  EXPECT_TRUE(PlayShown());
  EXPECT_FALSE(manager->isAudioPlaying);
}

TEST_F(MeditationTest, MovingTheSliderSeeksAndStartsPlaybackButLeavesTheButtons) {
  manager->PlayAudio();
  Frames(10);
  manager->PauseAudio();
  drag->OnBeginDrag({});
  EXPECT_TRUE(manager->isDraggingSlider);
  // Setting the value from code raises the same change as a drag, and the manager seeks to the
  // value times the clip's length.
  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(source->time, 150) << "half of a 300-second clip";
  EXPECT_TRUE(source->isPlaying()) << "the seek starts playback";
  // The manager's flag stays as PauseAudio left it although the source plays, so the two must not
  // be taken for the same thing.
  EXPECT_FALSE(manager->isAudioPlaying);
  EXPECT_TRUE(PlayShown()) << "the play button stays visible";
  Frames(5);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f) << "while dragging the playback does not move the slider";
  EXPECT_NEAR(source->time, 150.5f, 1e-3f);
  drag->OnEndDrag({});
  EXPECT_FALSE(manager->isDraggingSlider);
  // This sixth frame after the seek takes the source to 150.6 s. The 149.4 s left are cut to 149,
  // or 02:29.
  Frames(1);
  EXPECT_NEAR(slider->value(), 150.6f / 300, 1e-5f) << "the slider follows again";
  EXPECT_EQ(TimeShown(), "02:29");
}

TEST_F(MeditationTest, AfterAStopTheTrackStaysStoppedAtTheStartShowingItsWholeLength) {
  manager->PlayAudio();
  // Moves the slider to about 0.3, so that the stop has a real distance to bring it back. If that
  // move counted as a seek by the user, it would start the source again.
  source->time = 90;
  Frames(1);
  manager->StopAudio();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time, 0);
  Frames(10);
  EXPECT_FLOAT_EQ(slider->value(), 0) << "the slider follows the rewind";
  EXPECT_FALSE(source->isPlaying()) << "and its move seeks nothing";
  EXPECT_FLOAT_EQ(source->time, 0);
  EXPECT_EQ(TimeShown(), "05:00");
  EXPECT_FALSE(manager->isAudioPlaying);
  EXPECT_TRUE(PlayShown());
}

TEST_F(MeditationTest, AtItsEndTheTrackStopsShowsNothingLeftAndOffersPlay) {
  struct Case {
    const char* what;
    std::function<void()> reachEnd;
  };
  for (const Case& c :
       {Case{"played to the end",
             [&] {
               // The end comes after five of the ten frames. The other five would reveal a track
               // that loops.
               source->time = 299.5f;
               Frames(10);
             }},
        Case{"seeked to the end", [&] { slider->SetValue(1); }}, Case{"dragged to the end", [&] {
                                                                        // The end is reached while the drag flag is still
                                                                        // set, when playback does not move the slider.
                                                                        drag->OnBeginDrag({});
                                                                        slider->SetValue(0.99f);
                                                                        slider->SetValue(1);
                                                                        drag->OnEndDrag({});
                                                                      }}}) {
    SCOPED_TRACE(c.what);
    // Each case starts from a rewound track, whatever the case before it left behind.
    manager->StopAudio();
    manager->PlayAudio();
    Frames(3);
    c.reachEnd();
    Frames(1);
    // The samples are two seconds apart, so a late restart or a button that flips back is caught
    // too.
    for (int sample = 0; sample < 3; ++sample) {
      EXPECT_FALSE(source->isPlaying()) << "no restart, " << sample;
      EXPECT_EQ(TimeShown(), "00:00");
      EXPECT_FLOAT_EQ(slider->value(), 1);
      EXPECT_TRUE(PlayShown());
      EXPECT_FALSE(manager->isAudioPlaying);
      Frames(20);
    }
    // Play starts the track over.
    manager->PlayAudio();
    // Half a second from the start leaves 299.5 s, shown as 04:59. Resuming at the old position
    // would leave nothing to play.
    Frames(5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time, 0.5f, 1e-3f);
    EXPECT_EQ(TimeShown(), "04:59");
  }
}

TEST_F(MeditationTest, MissingPiecesAreSkipped) {
  LogCapture log;
  // Only the manager's reference is cleared. The slider itself stays in the scene, so the
  // fixture's pointer is still good further down.
  manager->progressSlider.Reset();
  manager->PlayAudio();
  Frames(10);
  EXPECT_EQ(TimeShown(), "04:59") << "no slider: the label still updates";
  manager->timeText.Reset();
  source->clip.reset();
  Frames(2);  // no clip, no label: nothing to set or show
  // With no clip there is no length to turn 0.7 into a position, so the change must pass quietly.
  slider->SetValue(0.7f);
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(MeditationTest, TheFirstManagerSurvivesLoadsAndALaterOneRemovesItself) {
  manager->PlayAudio();
  manager->LoadNextScene();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "S3") << "index 2 to 3";
  ASSERT_EQ(MeditationSceneManager::Instance(), manager);
  EXPECT_TRUE(source->isPlaying()) << "the track goes on across the load";
  // From index 3 to 4; the next call has no index 5 and goes round to 0.
  manager->LoadNextScene();
  Frames(1);
  manager->LoadNextScene();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "S0") << "the last of five scenes wraps to index 0";
  // This brings in a second manager while the first is alive, and the newcomer has to give way.
  ASSERT_TRUE(scenes.LoadSceneNow("Meditation", LoadSceneMode::Single));
  Frames(1);
  EXPECT_EQ(MeditationSceneManager::Instance(), manager);
  int managers = 0;
  for (Scene* s : {scenes.GetActiveScene()})
    for (auto& root : s->roots()) managers += root->GetComponent<MeditationSceneManager>() != nullptr;
  // The survivor is not counted either, since it no longer sits among the active scene's roots.
  EXPECT_EQ(managers, 0) << "the reloaded scene's own manager removed its object";
  manager->ReloadCurrentScene();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Meditation");
  EXPECT_EQ(MeditationSceneManager::Instance(), manager);

  manager->LoadSceneByName("S1");
  // Checked before any frame runs: the stop happens inside the call and does not wait for the
  // load.
  EXPECT_FALSE(source->isPlaying()) << "leaving by name stops the track first";
  Frames(1);
  EXPECT_EQ(ActiveScene(), "S1");
  EXPECT_EQ(MeditationSceneManager::Instance(), nullptr) << "and ends the surviving manager";
}

// Which ways out keep the playing track and its manager: the manager's own
// loads and a scene that brings a meditation keep them; a load made elsewhere
// (the viewer's close button returning to the hub) ends them as Back does.
TEST_F(MeditationTest, OnlyTheMeditationsSuccessorsKeepTheManagerAndItsTrack) {
  struct Case {
    const char* how;
    std::function<void(MeditationSceneManager&, SceneManager&)> leave;
    const char* scene;
    bool kept;
  };
  const Case cases[] = {
      {"its own next", [](MeditationSceneManager& m, SceneManager&) { m.LoadNextScene(); }, "S3", true},
      {"its own reload", [](MeditationSceneManager& m, SceneManager&) { m.ReloadCurrentScene(); },
       "Meditation", true},
      {"the meditation loaded elsewhere",
       [](MeditationSceneManager&, SceneManager& s) { s.LoadScene("Meditation"); }, "Meditation", true},
      {"another scene loaded elsewhere", [](MeditationSceneManager&, SceneManager& s) { s.LoadScene("S0"); },
       "S0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The first case ends in S3, so the meditation has to be loaded again. After a reload it is
    // already active.
    if (ActiveScene() != "Meditation") {
      scenes.LoadScene("Meditation");
      Frames(2);
    }
    // Fetched anew for each case, because leaving may have ended the manager the fixture's
    // pointers referred to.
    manager = MeditationSceneManager::Instance();
    ASSERT_TRUE(manager);
    source = manager->audioSource.Get();
    source->clip = std::make_shared<AudioClip>();
    source->clip->frequency = 100;
    source->clip->samples.assign(300 * 100, 0.0f);
    manager->PlayAudio();
    Frames(1);
    // A Ref tests false once its component is gone, where the raw pointer would dangle after the
    // case that ends the manager.
    Ref<AudioSource> track(source);
    c.leave(*manager, scenes);
    Frames(2);
    EXPECT_EQ(ActiveScene(), c.scene);
    EXPECT_EQ(MeditationSceneManager::Instance() != nullptr, c.kept);
    EXPECT_EQ(track && track->isPlaying(), c.kept) << "the track plays on only where the manager stays";
  }
}

}  // namespace
}  // namespace solvane
