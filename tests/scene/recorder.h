#pragma once
// A behaviour that writes every hook it gets into a shared journal.

#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace solvane::test {

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
  std::vector<std::string> Take() {
    auto out = std::move(lines);
    lines.clear();
    return out;
  }
};

inline Journal& journal() {
  static Journal j;
  return j;
}

class Recorder : public Behaviour {
  SOLVANE_COMPONENT(Recorder, Behaviour)
  std::string label = "r";
  int ticks = 0;
  Ref<SceneNode> target;
  std::vector<Ref<Recorder>> peers;
  // When set, the node destroys itself in its each-frame hook.
  bool destroySelfInUpdate = false;
  bool recordFixed = false;

  void Awake() override { journal().Add(label, "Awake"); }
  void OnEnable() override { journal().Add(label, "OnEnable"); }
  void Start() override { journal().Add(label, "Start"); }
  void Update() override {
    journal().Add(label, "Update");
    if (destroySelfInUpdate) {
      Engine::Current().Destroy(node());
      journal().Add(label, "AfterDestroyCall");
    }
  }
  void LateUpdate() override { journal().Add(label, "LateUpdate"); }
  void FixedUpdate() override {
    if (recordFixed) journal().Add(label, "FixedUpdate");
  }
  void OnDisable() override { journal().Add(label, "OnDisable"); }
  void OnDestroy() override { journal().Add(label, "OnDestroy"); }
  void OnApplicationQuit() override { journal().Add(label, "OnApplicationQuit"); }
  void Tick() {
    ++ticks;
    journal().Add(label, "Tick");
  }
  void Add(int n) { ticks += n; }
};

// Makes a node with a recorder labelled `label` under `parent` (or at the root of `scene`).
inline Recorder* MakeRecorded(Engine& e, Scene& scene, const std::string& label, SceneNode* parent = nullptr,
                              bool active = true) {
  auto node = SceneNode::CreateDetached(label);
  node->SetActive(active);
  auto* r = node->AddComponent<Recorder>();
  r->label = label;
  if (parent) e.Attach(std::move(node), *parent);
  else e.Attach(std::move(node), scene);
  return r;
}

}  // namespace solvane::test
