/*
 * Loads the real Meditation scene from the source tree's assets and follows its references from
 * the manager to the audio source, slider and buttons. It compares the stored wiring with what the
 * scene needs and neither plays the track nor clicks a button, so no frame is stepped.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/selectable.h"
#include "scenes/meditation/meditation_scene_manager.h"
#include "scenes/meditation/slider_drag_handler.h"

namespace solvane {
namespace {

// The shipped scene: the track the build synthesised, streamed rather than
// decoded whole, several minutes long; every control wired to its manager;
// the way back names the hub.
TEST(MeditationScene, StreamsTheBuiltTrackAndWiresItsControls) {
  Engine engine;
  SceneManager scenes{engine, std::string(SOLVANE_SOURCE_DIR) + "/assets"};
  // In place before the load, so that errors logged while loading are caught.
  LogCapture log;
  ASSERT_NE(scenes.LoadSceneNow("Meditation"), nullptr);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "the scene and its track load cleanly";
  MeditationSceneManager* manager = MeditationSceneManager::Instance();
  ASSERT_NE(manager, nullptr);
  AudioSource* source = manager->audioSource.Get();
  ASSERT_TRUE(source && source->clip);
  EXPECT_TRUE(source->clip->streamed());
  // A streamed clip keeps no decoded samples, so its length cannot be worked out from their count.
  EXPECT_TRUE(source->clip->samples.empty());
  EXPECT_GE(source->clip->length(), 180.0f) << "a guided track of several minutes";
  EXPECT_FALSE(source->playOnAwake) << "the player starts it";
  EXPECT_TRUE(manager->playButton && manager->pauseButton && manager->resetButton && manager->timeText);
  ASSERT_TRUE(manager->progressSlider);
  auto* drag = manager->progressSlider->GetComponent<SliderDragHandler>();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->meditationSceneManager.Get(), manager);
  struct Wire {
    const Ref<ui::Button>& button;
    const char* method;
  };
  for (const Wire& w : {Wire{manager->playButton, "PlayAudio"}, Wire{manager->pauseButton, "PauseAudio"},
                        Wire{manager->resetButton, "StopAudio"}}) {
    const auto& calls = w.button->onClick.persistentCalls();
    ASSERT_EQ(calls.size(), 1u) << w.method;
    EXPECT_EQ(calls[0].method, w.method);
    // Compares identity, not type: a button wired to the right method of another manager would
    // fail here.
    EXPECT_EQ(calls[0].target.id(), manager->id()) << w.method;
  }
  SceneNode* back = manager->node().FindChild("Canvas/Back");
  ASSERT_NE(back, nullptr);
  const auto& calls = back->GetComponent<ui::Button>()->onClick.persistentCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "LoadSceneByName");
  // std::get throws when the stored argument is not a string, which fails the test as well.
  EXPECT_EQ(std::get<std::string>(calls[0].arg), "Start");
}

}  // namespace
}  // namespace solvane
