#pragma once
// The engine context: loaded scenes, the frame loop, lifecycle, routines,
// scheduled calls and the services behaviours reach through it.
//
// One frame, in this order:
//   1. input is sampled                                   (Stage::Input systems),
//      then the tracked pose: the head into the main camera (Stage::Pose systems)
//   2. zero or more fixed steps of fixedDeltaTime: each-physics-step hooks,
//      then the physics step with its trigger hooks      (Stage::FixedStep systems)
//   3. start hooks of components that have not started yet
//   4. each-frame hooks
//   5. stepped routines whose wait is over, then scheduled calls that are due
//   6. after-each-frame hooks
//   7. deferred destroys; progress of scene loads and unloads (Stage::SceneLoading)
//   8. preference writes of the frame are committed       (Stage::Commit)
//   9. the front end draws                                (Stage::Render)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/async/main_thread.h"
#include "platform/core/current_instance.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_index.h"
#include "platform/scene/scene_node.h"

namespace solvane {

class Prefs;

struct GameTime {
  float deltaTime = 0;          // this frame's game time (the fixed step inside fixed steps)
  float unscaledDeltaTime = 0;
  double time = 0;              // game time since start (at the fixed step inside fixed steps)
  double unscaledTime = 0;
  float fixedDeltaTime = 0.02f;
  double fixedTime = 0;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is clamped: no spiral of fixed steps
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

enum class Stage { Input, Pose, FixedStep, SceneLoading, Commit, Render, Count };

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  ~Engine();

  // The engine behaviours run in (the most recently created one that lives).
  static Engine& Current();
  static Engine* CurrentOrNull();

  // ---- frame -----------------------------------------------------------------
  // Runs one whole frame that took `frameSeconds` of real time.
  void Step(float frameSeconds);
  // Runs frames of `frameSeconds` until `seconds` of game time have passed.
  void Advance(float seconds, float frameSeconds = 1.0f / 60.0f);
  const GameTime& time() const { return time_; }
  GameTime& mutableTime() { return time_; }

  using SystemId = uint64_t;
  SystemId AddSystem(Stage stage, std::string name, std::function<void()> run);
  void RemoveSystem(SystemId id);

  // Asks for the process to end after this frame: quit hooks, then every scene is unloaded.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  // Runs the quit hooks and unloads everything now (the runner calls it once).
  void Shutdown();

  // ---- scenes ----------------------------------------------------------------
  Scene& CreateScene(std::string name, int buildIndex = -1);
  // Destroys every node of the scene (with their hooks) and forgets it.
  void UnloadScene(Scene& scene);
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* activeScene() const;
  void SetActiveScene(Scene* scene);
  Scene* FindScene(std::string_view name) const;
  // Nodes marked to outlive scene loads live here.
  Scene& persistentScene();
  void DontDestroyOnLoad(SceneNode& node);

  // Places a detached tree in `scene` (root) or under `parent`, then runs the
  // hooks of whatever became active.
  SceneNode* Attach(std::unique_ptr<SceneNode> root, Scene& scene);
  SceneNode* Attach(std::unique_ptr<SceneNode> root, SceneNode& parent, bool keepWorldPose = false);
  // A new empty node at the root of the active scene (or of `scene`).
  SceneNode* CreateNode(std::string name, Scene* scene = nullptr);

  // Copies a node tree with its components and field values. References
  // inside the tree point at the copies. The copy is placed at the root of the
  // active scene, or under `parent`; position and rotation are world values.
  // A copy made while copies wake (an Awake that copies its own template)
  // nests; past kMaxInstantiateDepth levels nothing is copied and the result
  // is null, with one error line. One frame copies at most
  // kMaxInstantiatedNodesPerFrame nodes in all. No scene of the game comes
  // near it: a frame that would go past it holds templates that copy
  // themselves (a copy of one that copies itself under its own node doubles
  // with every copy, so a bound on starts or depth alone still lets one frame
  // fill the memory; one that copies itself at its start multiplies frame
  // after frame). That copy is refused (null) with one error line, and so is
  // every copy after it until a scene is loaded or unloaded.
  static constexpr int kMaxInstantiateDepth = 32;
  static constexpr int kMaxInstantiatedNodesPerFrame = 5000;
  SceneNode* Instantiate(const SceneNode& original, SceneNode* parent = nullptr);
  SceneNode* Instantiate(const SceneNode& original, const glm::vec3& position, const glm::quat& rotation,
                         SceneNode* parent = nullptr);
  // A detached copy, no hooks run (templates, the scene loader).
  std::unique_ptr<SceneNode> CloneDetached(const SceneNode& original);

  // Deferred to the end of the frame.
  void Destroy(SceneNode& node);
  void Destroy(Component& component);
  void Destroy(SceneNode& node, float delay);

  // ---- lookups (active nodes of all loaded scenes) ----------------------------
  // In hierarchy order (scenes in load order, the persistent one last, depth
  // first). Those of active nodes read the engine's index: they cost what they
  // find, not what the scenes hold; with inactive ones included they walk.
  SceneNode* Find(std::string_view nameOrPath) const;
  SceneNode* FindWithTag(std::string_view tag) const;
  std::vector<SceneNode*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    SOLVANE_MAIN_THREAD_ONLY("FindObjectOfType");
    if constexpr (std::is_base_of_v<Component, T>) {
      if (!includeInactive) return dynamic_cast<T*>(index_.FirstOfType(T::StaticType(), &IsA<T>));
    }
    T* found = nullptr;
    ForEachNode(includeInactive, [&](SceneNode& n) {
      found = n.GetComponent<T>();
      return !found;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    SOLVANE_MAIN_THREAD_ONLY("FindObjectsOfType");
    std::vector<T*> out;
    if constexpr (std::is_base_of_v<Component, T>) {
      if (!includeInactive) {
        for (Component* c : index_.OfType(T::StaticType(), &IsA<T>)) out.push_back(static_cast<T*>(c));
        return out;
      }
    }
    ForEachNode(includeInactive, [&](SceneNode& n) {
      for (T* t : n.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // The index itself, for what reads it directly (tests).
  const SceneIndex& index() const { return index_; }
  // Every node of every loaded scene, depth first; `fn` returns false to stop.
  void ForEachNode(bool includeInactive, const std::function<bool(SceneNode&)>& fn) const;

  // ---- routines and scheduled calls --------------------------------------------
  RoutineScheduler& routines() { return routines_; }
  // Calls an operation of `target` by its registered name; false (with an error
  // line) when there is none or the argument does not fit.
  bool CallMethod(Component& target, std::string_view method, const Arg& arg = {});
  // The same with every argument of an operation that takes several.
  bool CallMethod(Component& target, std::string_view method, const std::vector<Arg>& args);
  void ScheduleCall(Component& owner, std::string_view method, float delay, float interval);
  void CancelCalls(ObjectId owner, std::string_view method = {});
  bool IsCallScheduled(ObjectId owner, std::string_view method = {}) const;

  // ---- services ------------------------------------------------------------------
  // The preference store; an in-memory one until the runner sets the real
  // store, so behaviours never meet a missing store. Committed at stage 8.
  Prefs* prefs() const { return prefs_; }
  void SetPrefs(Prefs* prefs);

  // The per-engine state of a module (the physics world, the audio clock, the
  // scene managers bound to it): one T per engine, made on first use and
  // destroyed with the engine once its scenes are gone, so no module keeps a
  // table of engines. T is default-constructible; main thread only.
  template <class T>
  T& Service() {
    std::unique_ptr<ServiceBase>& slot = services_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<ServiceHolder<T>>();
    return static_cast<ServiceHolder<T>&>(*slot).value;
  }
  // The engine's T if it was ever made, else null.
  template <class T>
  T* FindService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : &static_cast<ServiceHolder<T>&>(*it->second).value;
  }

  // Used by nodes and components when their state changes.
  void OnNodeActiveChanged(SceneNode& node);
  void OnComponentEnabledChanged(Component& component);
  void OnComponentAdded(Component& component);
  void OnNodeRetagged(SceneNode& node, std::string_view oldTag);
  void OnNodeMoved(SceneNode& node);

 private:
  // A class that names no type of its own (no SOLVANE_COMPONENT) shares its
  // base's type: the index finds the base's, this keeps the T among them.
  template <class T>
  static bool IsA(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }

  // First member: the main thread is known before anything of the engine runs.
  async::MainThreadClaim mainThreadClaim_;

  struct System {
    SystemId id;
    Stage stage;
    std::string name;
    std::function<void()> run;
  };
  struct ScheduledCall {
    ObjectId owner;
    std::string method;
    double due;
    float interval;  // <= 0: once
    uint64_t order;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<SceneNode> node;
    double due;
  };

  void RunStage(Stage stage);
  void RunStarts();
  class InstantiateScope;
  int instantiateDepth_ = 0;
  bool deepInstantiateReported_ = false;
  int instantiatedThisFrame_ = 0;    // nodes copied by Instantiate since the frame began
  bool instantiateStopped_ = false;  // a frame went past the budget: no copies until the scenes change
  void RunHookList(int list);
  template <void (Component::*Hook)()>
  void RunHooks(int list);
  void RunScheduledCalls();
  void ProcessDestroys();
  void FixedStep();
  bool OwnerCanRun(ObjectId owner) const;

  void Activate(SceneNode& node);    // node became active in the hierarchy
  void Deactivate(SceneNode& node);  // node stopped being active in the hierarchy
  void RefreshActive(SceneNode& node, bool parentActive);
  void GoLive(Component& c);
  void GoDormant(Component& c);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void DestroyNow(SceneNode& node);
  void DestroyNow(Component& component);
  void Call(Component& c, void (Component::*hook)(), const char* hookName);
  static void ReportHookFailure(Component* c, const char* hookName, const char* what);

  CurrentInstance<Engine> current_;
  GameTime time_;
  // Before the scenes: it outlives whatever their teardown tells it.
  SceneIndex index_{*this};
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  std::unique_ptr<Scene> persistentHolder_;
  std::vector<System> systems_;
  SystemId nextSystemId_ = 1;
  bool systemsRemoved_ = false;  // some have no `run` left: closed up after the stage
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> lateStartQueue_;  // queued by start hooks
  bool runningStarts_ = false;
  std::vector<Component*> lists_[3];
  bool listsDirty_[3] = {false, false, false};
  int running_ = -1;                 // the list whose hooks are running, or -1
  std::vector<Component*> joining_;  // joined that list while it ran
  RoutineScheduler routines_;
  // Made once: the routine phase asks it of every routine, each frame.
  const std::function<bool(ObjectId)> ownerCanRun_ = [this](ObjectId id) { return OwnerCanRun(id); };
  // Each call stays where it was made, so the owners' lists can point at it.
  std::vector<std::unique_ptr<ScheduledCall>> calls_;
  // Live (not cancelled) scheduled calls by owner, so that cancelling or
  // destroying one of many components touches only its own calls.
  std::unordered_map<ObjectId, std::vector<ScheduledCall*>, ObjectIdHash> liveCallsByOwner_;
  void MarkCancelled(ScheduledCall& call);
  void ForgetCalls(ObjectId owner);
  uint64_t nextCallOrder_ = 1;
  std::vector<Ref<SceneNode>> destroyNodes_;
  std::vector<Ref<Component>> destroyComponents_;
  std::vector<DelayedDestroy> delayedDestroys_;
  float fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  std::unique_ptr<Prefs> ownPrefs_;
  Prefs* prefs_ = nullptr;
  struct ServiceBase {
    virtual ~ServiceBase() = default;
  };
  template <class T>
  struct ServiceHolder final : ServiceBase {
    T value;
  };
  std::unordered_map<std::type_index, std::unique_ptr<ServiceBase>> services_;
};

inline const GameTime& Time() { return Engine::Current().time(); }

}  // namespace solvane
