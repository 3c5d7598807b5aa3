// One frame, journalled phase by phase: behaviours rely on this order (the
// hooks see this frame's head in the main camera, a routine sees what this
// frame's each-frame hooks did, a scheduled call sees the routines,
// preferences reach the disk once everything of the frame has run).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/engine.h"
#include "platform/viewer/viewer.h"

namespace solvane::test {

namespace {

std::vector<std::string>& FrameLog() {
  static std::vector<std::string> lines;
  return lines;
}

// The prefs store of the test, so that phases after the writes can tell
// whether the frame's writes are on disk yet.
Prefs*& Store() {
  static Prefs* store = nullptr;
  return store;
}

void Note(const std::string& phase) { FrameLog().push_back(phase); }
// Whether the main camera has been turned to the head's 90 degrees yet.
void NoteWithHead(const std::string& phase) {
  const glm::vec3 f = Camera::main()->transform().forward();
  Note(phase + (f.x > 0.99f ? " (head in camera)" : " (camera straight)"));
}
void NoteWithStore(const std::string& phase) {
  Note(phase + (Store()->HasUnsavedChanges() ? " (prefs pending)" : " (prefs saved)"));
}

// Takes part in every per-frame phase a started behaviour has.
class PhaseProbe : public Behaviour {
  SOLVANE_COMPONENT(PhaseProbe, Behaviour)

 public:
  Ref<SceneNode> victim;  // destroyed by the each-frame hook

  void Start() override { StartRoutine(EveryFrame()); }
  void FixedUpdate() override { NoteWithHead("each-physics-step hook"); }
  void OnTriggerEnter(Collider&) override { Note("trigger hook"); }
  void Update() override {
    NoteWithHead("each-frame hook");
    Store()->SetInt("FrameOrder", int(Time().frameCount));
    Invoke("Scheduled", 0);
    if (victim) Engine::Current().Destroy(*victim);
  }
  void LateUpdate() override { Note("after-each-frame hook"); }
  void Scheduled() { Note("scheduled call"); }

 private:
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame();
      Note("routine");
    }
  }
};

class JournalStartProbe : public Behaviour {
  SOLVANE_COMPONENT(JournalStartProbe, Behaviour)

 public:
  void Start() override { NoteWithHead("start hook"); }
};

class DestroyProbe : public Behaviour {
  SOLVANE_COMPONENT(DestroyProbe, Behaviour)

 public:
  void OnDestroy() override { NoteWithStore("deferred destroy"); }
};

}  // namespace

SOLVANE_REGISTER(PhaseProbe) { t.Method("Scheduled", &PhaseProbe::Scheduled); }
SOLVANE_REGISTER(JournalStartProbe) {}
SOLVANE_REGISTER(DestroyProbe) {}

TEST(FrameOrder, EveryPhaseOfAFrameRunsInTheDocumentedOrder) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("solvane-frame-order-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // Synchronous: the journal notes whether the frame's commit is on the disk.
    Prefs store(dir / "prefs.json", PrefsWrites::Synchronous);
    Store() = &store;
    Engine engine;
    engine.SetPrefs(&store);
    Scene& scene = engine.CreateScene("Main", 0);
    engine.AddSystem(Stage::Input, "probe", [] { NoteWithHead("input"); });
    viewer::Viewer::Shared().Reset();
    viewer::InstallSystems(engine);
    engine.AddSystem(Stage::FixedStep, "probe", [] { Note("fixed-step systems"); });
    engine.AddSystem(Stage::SceneLoading, "probe", [] { NoteWithStore("scene loading"); });
    engine.AddSystem(Stage::Commit, "probe", [] { NoteWithStore("commit systems"); });
    engine.AddSystem(Stage::Render, "probe", [] { Note("draw"); });

    // A static trigger with the probe; it has started by the journalled frame.
    SceneNode* zone = engine.CreateNode("Zone", &scene);
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->radius = 1;
    sphere->isTrigger = true;
    auto* probe = zone->AddComponent<PhaseProbe>();
    SceneNode* eye = engine.CreateNode("Main Camera", &scene);
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    engine.Step(0.02f);

    // Between frames: a kinematic body inside the trigger (entered in the next
    // fixed step), a behaviour that has not started, and a node to destroy.
    SceneNode* mover = engine.CreateNode("Mover", &scene);
    mover->AddComponent<BoxCollider>();
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    engine.CreateNode("Newcomer", &scene)->AddComponent<JournalStartProbe>();
    SceneNode* victim = engine.CreateNode("Victim", &scene);
    victim->AddComponent<DestroyProbe>();
    probe->victim = Ref<SceneNode>(victim);
    viewer::Viewer::Shared().SetHeadOrientation(90, 0);
    FrameLog().clear();

    engine.Step(0.02f);  // exactly one fixed step
    EXPECT_EQ(FrameLog(), (std::vector<std::string>{
                              "input (camera straight)",
                              "each-physics-step hook (head in camera)",
                              "fixed-step systems",
                              "trigger hook",
                              "start hook (head in camera)",
                              "each-frame hook (head in camera)",
                              "routine",
                              "scheduled call",
                              "after-each-frame hook",
                              "deferred destroy (prefs pending)",
                              "scene loading (prefs pending)",
                              "commit systems (prefs saved)",
                              "draw",
                          }));
    Store() = nullptr;
    viewer::Viewer::Shared().Reset();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace solvane::test
