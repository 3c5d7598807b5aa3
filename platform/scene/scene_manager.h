#pragma once
// Loads and unloads scenes by name or build index (names resolve only through
// the build list). Asynchronous loads read and parse the file on a worker
// thread, then build the nodes on the main thread a slice per frame in the
// scene-loading stage, so frames keep coming; progress rises from 0 to 0.9
// while loading, then the scene is activated and the operation is done.
//
//   auto op = SceneManager::Get().LoadSceneAsync("CoinHunt", LoadSceneMode::Additive);
//   while (!op->isDone()) { bar->fillAmount = op->progress() / 0.9f; co_await NextFrame(); }
//
// Bad input never stops the game: an unknown scene gives one error line and an
// operation that is done at once with failed() set.

#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/asset_ref.h"
#include "platform/scene/engine.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_file.h"

namespace solvane {

class SceneBuilder;

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Done without effect: unknown scene, unreadable file, nothing to unload.
  bool failed() const { return failed_; }
  // A load: the scene it opened, once done (null if it has since been unloaded).
  Scene* scene() const { return scene_.Get(); }
  // A load that is ready waits at progress 0.9 while this is false.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  Ref<Scene> scene_;
};

// co_await op; resumes a routine in the first frame after the operation is done.
inline detail::WaitAwaiter operator co_await(const std::shared_ptr<AsyncOperation>& op) {
  return WaitUntil([op] { return !op || op->isDone(); });
}

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  // Reads the build list under `assetsRoot` and runs in `engine`'s scene-loading stage.
  explicit SceneManager(Engine& engine, std::string assetsRoot = AssetsRoot());
  SceneManager(const SceneManager&) = delete;
  ~SceneManager();

  // The manager of the current engine. Without one, a stand-in that reports
  // every request as an error line and loads nothing.
  static SceneManager& Get();

  const std::string& assetsRoot() const { return root_; }
  const BuildList& buildList() const { return build_; }
  void SetBuildList(BuildList list) { build_ = std::move(list); }

  // ---- loading -----------------------------------------------------------------
  // In place of all open scenes (surviving nodes stay), at the end of this frame,
  // so that the caller is not destroyed under its own feet. False when the scene is unknown.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at once (the runner's first scene, tests). Null when it could not be read.
  Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

  // Unloads at the end of this frame. When the active scene goes, the first
  // remaining one becomes active.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

  // ---- open scenes ------------------------------------------------------------------
  Scene* GetActiveScene() const;
  bool SetActiveScene(Scene* scene);
  int sceneCount() const;
  int sceneCountInBuildSettings() const { return build_.count(); }
  Scene* GetSceneAt(int index) const;
  Scene* GetSceneByName(std::string_view name) const;
  Scene* GetSceneByBuildIndex(int buildIndex) const;
  void DontDestroyOnLoad(SceneNode& node);
  // Loads started and not yet done.
  int pendingLoads() const { return int(loads_.size()); }

  // ---- templates ------------------------------------------------------------------
  // A template declared by a loaded scene (`scene` first when given), else the
  // template file assets/templates/NAME.json. Null when there is none.
  SceneNode* FindTemplate(std::string_view name, const Scene* scene = nullptr);
  // Only assets/templates/NAME.json (read once, kept while the manager lives).
  // A scene file's own lookups stop here, so its nodes never point into another scene.
  SceneNode* FindTemplateFile(std::string_view name);

  // Most nodes or components built per frame by an asynchronous load.
  int nodesPerFrame = 64;

  // The scene-loading stage (registered as an engine system).
  void Update();

 private:
  struct Load;
  struct Unload;
  struct LoadedScene {
    Ref<Scene> scene;
    std::vector<std::pair<std::string, std::unique_ptr<SceneNode>>> templates;
  };

  SceneManager();  // the stand-in
  bool Usable(std::string_view what) const;
  int ResolveName(std::string_view name, std::string_view what) const;
  int ResolveIndex(int buildIndex, std::string_view what) const;
  std::unique_ptr<SceneBuilder> MakeBuilder(SceneFileText file);
  Scene* Activate(Load& load);
  bool StepLoad(Load& load);
  static std::shared_ptr<AsyncOperation> Failed();
  void Forget(const Scene* scene);

  Engine* engine_ = nullptr;
  std::string root_;
  BuildList build_;
  Engine::SystemId system_ = 0;
  std::vector<std::unique_ptr<Load>> loads_;
  std::vector<Unload> unloads_;
  int pendingSingle_ = -1;  // build index of a LoadScene waiting for the end of the frame
  std::vector<LoadedScene> loaded_;
  std::map<std::string, std::unique_ptr<SceneNode>, std::less<>> templateFiles_;
  std::vector<std::string> templatesLoading_;
};

}  // namespace solvane
