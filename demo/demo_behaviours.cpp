// Small behaviours for the demo scenes (tests/assets/scenes/Demo.json, DemoExtra.json):
// they show templates, control wiring, scheduled calls and a surviving node at work.

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/event_wiring.h"

namespace solvane {

namespace {

// Places copies of a template in a row under its own node, then announces itself.
class SceneDemoDirector : public Behaviour {
  SOLVANE_COMPONENT(SceneDemoDirector, Behaviour)
 public:
  Ref<SceneNode> piece;
  int count = 0;
  float spacing = 1;
  std::string greeting;
  float announceAfter = 1;
  Event onAnnounced;
  static constexpr int kMaxPieces = 100;

  void Start() override {
    if (!piece) {
      Log::Warning("SceneDemoDirector: no template to place");
    } else {
      // Scene data sets the count; a runaway value must not stall the frame.
      count = std::clamp(count, 0, kMaxPieces);
      int placed = 0;
      // A copy the engine refuses (too many this frame) ends the row.
      while (placed < count && Engine::Current().Instantiate(
                                   *piece, transform().position() + glm::vec3(spacing * float(placed), 0, 0),
                                   glm::quat(1, 0, 0, 0), &node()))
        ++placed;
      Log::Info("SceneDemoDirector: placed {} copies of template '{}' under '{}'", placed, piece->name(),
                node().path());
    }
    Invoke("Announce", announceAfter);
  }
  void Announce() {
    Log::Info("SceneDemoDirector: {}", greeting);
    onAnnounced.Invoke();
  }
};

SOLVANE_REGISTER(SceneDemoDirector) {
  t.Field("piece", &SceneDemoDirector::piece);
  t.Field("count", &SceneDemoDirector::count);
  t.Field("spacing", &SceneDemoDirector::spacing);
  t.Field("greeting", &SceneDemoDirector::greeting);
  t.Field("announceAfter", &SceneDemoDirector::announceAfter);
  t.Field("onAnnounced", &SceneDemoDirector::onAnnounced);
  t.Method("Announce", &SceneDemoDirector::Announce);
}

// A total that wired controls add to.
class SceneDemoCounter : public Behaviour {
  SOLVANE_COMPONENT(SceneDemoCounter, Behaviour)
 public:
  int total = 0;
  void Add(int amount) {
    total += amount;
    Log::Info("SceneDemoCounter: total {}", total);
  }
};

SOLVANE_REGISTER(SceneDemoCounter) {
  t.Field("total", &SceneDemoCounter::total);
  t.Method("Add", &SceneDemoCounter::Add);
}

// Turns its node about the vertical axis.
class SceneDemoSpinner : public Behaviour {
  SOLVANE_COMPONENT(SceneDemoSpinner, Behaviour)
 public:
  float degreesPerSecond = 90;
  void Update() override { transform().Rotate(glm::vec3(0, degreesPerSecond * Time().deltaTime, 0)); }
};

SOLVANE_REGISTER(SceneDemoSpinner) { t.Field("degreesPerSecond", &SceneDemoSpinner::degreesPerSecond); }

// The first keeper survives scene loads; a keeper created later removes its own node.
class SceneDemoKeeper : public Behaviour {
  SOLVANE_COMPONENT(SceneDemoKeeper, Behaviour)
 public:
  static Ref<SceneDemoKeeper> instance;
  void Awake() override {
    if (instance && instance.Get() != this) {
      Log::Info("SceneDemoKeeper: one keeper already survives; this copy removes itself");
      Engine::Current().Destroy(node());
      return;
    }
    instance = this;
    Engine::Current().DontDestroyOnLoad(node());
    Log::Info("SceneDemoKeeper: kept across scene loads");
  }
};

Ref<SceneDemoKeeper> SceneDemoKeeper::instance;

SOLVANE_REGISTER(SceneDemoKeeper) {}

}  // namespace

}  // namespace solvane
