#pragma once
// Component types that the scene-file tests load from JSON.

#include <string>
#include <vector>

#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/event_wiring.h"
#include "platform/scene/layers.h"

// Records live at global scope: the record macros name solvane::RecordFields qualified.
struct ProbeEntry {
  std::string Name;
  int Count = 0;
  solvane::Ref<solvane::SceneNode> Where;
};
SOLVANE_DECLARE_RECORD(ProbeEntry);

namespace solvane::test {

enum class ProbeMode { Off = 0, Slow = 1, Fast = 2 };

// One field of every kind a scene can set.
class ValueProbe : public Behaviour {
  SOLVANE_COMPONENT(ValueProbe, Behaviour)
  int count = 0;
  float speed = 0;
  double precise = 0;
  bool flag = false;
  std::string title;
  Color tint = Color::White();
  Color glow = Color::White();
  glm::vec2 size{0};
  glm::vec3 offset{0};
  glm::vec4 bounds{0};
  ProbeMode mode = ProbeMode::Off;
  std::vector<int> steps;
  std::vector<std::string> words;
  std::vector<ProbeEntry> entries;
  Ref<SceneNode> target;
  Ref<ValueProbe> peer;
  Ref<Component> anyComponent;
  Ref<SceneNode> spawn;
  AssetRef icon{AssetKind::Sprite};
  AssetRef anyAsset;
  LayerMask hits;
  LayerMask hitsByNumber;
  Event onFire;
  EventOf<float> onValue;
  EventOf<bool> onToggle;
  EventOf<int> onPick;
};

// Records every operation called on it.
class CallTarget : public Behaviour {
  SOLVANE_COMPONENT(CallTarget, Behaviour)
  std::vector<std::string> calls;
  void PlayGame() { calls.push_back("PlayGame"); }
  void setInt(int v) { calls.push_back("setInt " + std::to_string(v)); }
  void SetLevel(float v) { calls.push_back("SetLevel " + ArgToString(Arg{v})); }
  void SetFlag(bool v) { calls.push_back(std::string("SetFlag ") + (v ? "true" : "false")); }
  void SetLabel(std::string v) { calls.push_back("SetLabel " + v); }
};

// Counts its hooks in a process-wide tally.
class StartProbe : public Behaviour {
  SOLVANE_COMPONENT(StartProbe, Behaviour)
  static int awakes, starts, destroys;
  static void Reset() { awakes = starts = destroys = 0; }
  std::string note;
  void Awake() override { ++awakes; }
  void Start() override { ++starts; }
  void OnDestroy() override { ++destroys; }
};

// The first one created survives scene loads; later ones destroy their own node.
class Survivor : public Behaviour {
  SOLVANE_COMPONENT(Survivor, Behaviour)
  static Ref<Survivor> instance;
  static int selfDestroyed;
  void Awake() override;
};

// Copies `piece` `count` times when it wakes (`inAwake`) or starts: a piece
// that holds a CopyProbe of its own kind copies itself without end.
class CopyProbe : public Behaviour {
  SOLVANE_COMPONENT(CopyProbe, Behaviour)
  static int made;
  Ref<SceneNode> piece;
  int count = 1;
  bool inAwake = false;
  bool underItself = false;  // the copies go under the probe's own node
  void Awake() override {
    if (inAwake) Copy();
  }
  void Start() override {
    if (!inAwake) Copy();
  }
  void Copy();
};

}  // namespace solvane::test
