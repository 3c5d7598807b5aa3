/*
 * Opens and closes scenes at one point of the frame. LoadScene(), LoadSceneAsync() and
 * UnloadSceneAsync() only record requests; Update(), run by the engine in its scene loading stage,
 * carries out the pending single load, then the unloads, then one step of the oldest asynchronous
 * load. Only the reading of an asynchronous load's file happens on a worker, while building and
 * activation stay on the main thread. Templates declared by a scene are kept in loaded_ as long as
 * it is open, and templates from files of their own are cached in templateFiles_.
 */
#include "platform/scene/scene_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <fstream>

#include "platform/async/main_thread.h"
#include "platform/core/compat.h"  // kAsyncLaunch
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"

namespace solvane {

namespace {

// The managers bound to an engine, the newest last; Get() answers for
// Engine::Current() with its newest.
struct BoundManagers {
  // Plain pointers that own nothing: the constructor adds a manager and the destructor has to take
  // it out again.
  std::vector<SceneManager*> managers;
};

// Shares of the progress bar: reading the file, then building the nodes.
constexpr float kReadShare = 0.1f;
// A built load rests at this value until its operation allows activation; only Activate() sets 1.
constexpr float kReadyProgress = 0.9f;
// Even a tiny scene takes this many frames to build, so a progress bar moves.
constexpr int kMinBuildFrames = 2;

// A file that is not a scene at all opens nothing, like one that is not JSON;
// so does one nested too deep to be built whole.
SceneFileText CheckShape(SceneFileText file) {
  // A file that already has an error passes through unchanged, so the first cause is the one
  // reported.
  if (file.ok() && !file.json.is_object())
    file.error = fmt::format("{}: a scene file holds an object {{\"nodes\": [...]}}, found {}", file.file,
                             file.json.type_name());
  else if (file.ok() && SceneBuilder::NestsTooDeep(file.json))
    file.error = fmt::format("{}: nodes nest deeper than {}", file.file, SceneBuilder::kMaxDepth);
  return file;
}

}  // namespace

// One load under way. A null builder means that the file is still being read; after that the
// builder holds the document and the future has been used up.
struct SceneManager::Load {
  std::shared_ptr<AsyncOperation> op;
  int index;
  std::string name;
  LoadSceneMode mode;
  std::future<SceneFileText> file;
  std::unique_ptr<SceneBuilder> builder;
  int buildFrames = 0;
  uint64_t requestFrame = 0;
};

// The scene is held by a handle, so a scene that closes before the request is carried out is
// noticed instead of touched.
struct SceneManager::Unload {
  std::shared_ptr<AsyncOperation> op;
  Ref<Scene> scene;
};

SceneManager::SceneManager(Engine& engine, std::string assetsRoot)
    : engine_(&engine), root_(std::move(assetsRoot)), build_(BuildList::Load(root_)) {
  system_ = engine.AddSystem(Stage::SceneLoading, "scene loading", [this] { Update(); });
  engine.Service<BoundManagers>().managers.push_back(this);
}

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() {
  if (!engine_) return;
  // The system's callback holds `this`, so it has to go before the manager does.
  engine_->RemoveSystem(system_);
  std::erase(engine_->Service<BoundManagers>().managers, this);
  // The futures' destructors wait for reads still running on a worker.
  loads_.clear();
}

SceneManager& SceneManager::Get() {
  // When several managers share an engine the newest answers, and once it is destroyed the one
  // before it answers again.
  if (Engine* e = Engine::CurrentOrNull())
    if (const BoundManagers* bound = e->FindService<BoundManagers>(); bound && !bound->managers.empty())
      return *bound->managers.back();
  // Without one, a manager bound to no engine: every operation says so and does nothing.
  static SceneManager standIn;
  return standIn;
}

bool SceneManager::Usable(std::string_view what) const {
  SOLVANE_MAIN_THREAD_ONLY(what);
  if (engine_) return true;
  Log::Error("{}: no scene manager runs with this engine", what);
  return false;
}

// An operation that is already over, so code waiting for it ends at once and needs no null check.
std::shared_ptr<AsyncOperation> SceneManager::Failed() {
  auto op = std::make_shared<AsyncOperation>();
  op->done_ = true;
  op->failed_ = true;
  return op;
}

int SceneManager::ResolveName(std::string_view name, std::string_view what) const {
  int index = build_.IndexOf(name);
  if (index < 0) Log::Error("{}: scene '{}' is not in the build list (assets/scenes/build.json)", what, name);
  return index;
}

int SceneManager::ResolveIndex(int buildIndex, std::string_view what) const {
  if (buildIndex < 0 || buildIndex >= build_.count()) {
    Log::Error("{}: build index {} is out of range (the build holds {} scenes)", what, buildIndex,
               build_.count());
    return -1;
  }
  return buildIndex;
}

// ---- loading ----------------------------------------------------------------------

bool SceneManager::LoadScene(std::string_view name) {
  if (!Usable("LoadScene")) return false;
  int index = ResolveName(name, "LoadScene");
  if (index < 0) return false;
  // Keeps only the index; the scene opens in the next Update(). A second call before then replaces
  // the first, so the last request wins. True means that the request was accepted, not that the
  // file could be read.
  pendingSingle_ = index;
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  if (!Usable("LoadScene")) return false;
  int index = ResolveIndex(buildIndex, "LoadScene");
  if (index < 0) return false;
  pendingSingle_ = index;
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  if (!Usable("LoadSceneAsync")) return Failed();
  int index = ResolveName(name, "LoadSceneAsync");
  if (index < 0) return Failed();
  return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (!Usable("LoadSceneAsync")) return Failed();
  int index = ResolveIndex(buildIndex, "LoadSceneAsync");
  if (index < 0) return Failed();
  auto load = std::make_unique<Load>();
  load->op = std::make_shared<AsyncOperation>();
  load->index = index;
  load->name = build_.NameAt(index);
  load->mode = mode;
  // StepLoad() compares this with the current frame to let one frame pass before it waits for the
  // read.
  load->requestFrame = engine_->time().frameCount;
  // The worker gets copies only: it touches no engine state.
  load->file = std::async(compat::kAsyncLaunch, [root = root_, file = BuildList::FileOf(load->name)] {
    return ReadSceneFile(root, file);
  });
  // Taken before the load is moved into the list, where `load` becomes null.
  auto op = load->op;
  loads_.push_back(std::move(load));
  return op;
}

std::unique_ptr<SceneBuilder> SceneManager::MakeBuilder(SceneFileText file) {
  // The lookup holds `this`, so a builder must not outlive its manager; those kept in loads_ are
  // dropped by the destructor.
  return std::make_unique<SceneBuilder>(*engine_, std::move(file.file), std::move(file.json),
                                        SceneBuilder::Kind::Scene,
                                        [this](std::string_view name) { return FindTemplateFile(name); });
}

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  if (!Usable("LoadScene")) return nullptr;
  int index = ResolveName(name, "LoadScene");
  if (index < 0) return nullptr;
  // The file is read and checked before anything is closed, so a missing or broken file leaves the
  // open scenes as they are.
  SceneFileText file = CheckShape(ReadSceneFile(root_, BuildList::FileOf(build_.NameAt(index))));
  if (!file.ok()) {
    Log::Error("{}", file.error);
    return nullptr;
  }
  // Lives only for this call. Activate() writes its result into the operation, so one is needed
  // although nobody waits for it.
  Load load;
  load.op = std::make_shared<AsyncOperation>();
  load.index = index;
  load.name = build_.NameAt(index);
  load.mode = mode;
  load.builder = MakeBuilder(std::move(file));
  load.builder->Step(INT_MAX);
  return Activate(load);
}

Scene* SceneManager::Activate(Load& load) {
  if (load.mode == LoadSceneMode::Single) {
    // Handles are gathered first because unloading changes the engine's list of scenes and may run
    // code that closes others; those gone by their turn are skipped.
    std::vector<Ref<Scene>> open;
    for (auto& s : engine_->scenes()) open.emplace_back(s.get());
    for (auto& s : open) {
      if (!s) continue;
      Forget(s.Get());
      engine_->UnloadScene(*s);
    }
  }
  Scene& scene = engine_->CreateScene(load.name, load.index);
  // The hooks run below may unload this very scene. The handle then turns null, and the function
  // returns null instead of a stale pointer.
  Ref<Scene> guard(&scene);
  SceneBuilder& b = *load.builder;
  // Recorded before the roots are shown, so that hooks which ask for the scene's templates find
  // them.
  loaded_.push_back({guard, b.TakeTemplates()});
  // Every node goes in before any hook runs; the roots that are active are
  // then shown in order, which wakes and enables their trees.
  std::vector<std::pair<Ref<SceneNode>, bool>> roots;
  for (auto& root : b.TakeRoots()) {
    bool active = root->activeSelf();
    // Switched off before attaching and remembered, since an active root would otherwise wake on
    // its own while later roots are still missing.
    root->SetActive(false);
    roots.emplace_back(Ref<SceneNode>(root.get()), active);
    engine_->Attach(std::move(root), scene);
  }
  // An additive load leaves the active scene unchanged. This comes before the hooks, so they
  // already see the new scene as the active one.
  if (load.mode == LoadSceneMode::Single) engine_->SetActiveScene(&scene);
  std::string templateNames;
  for (auto& t : loaded_.back().templates) templateNames += (templateNames.empty() ? "" : ", ") + t.first;
  Log::Info("Loaded scene '{}' (build index {}{}): {} nodes, {} components{}{}", load.name, load.index,
            load.mode == LoadSceneMode::Additive ? ", additive" : "", b.nodeCount(), b.componentCount(),
            templateNames.empty() ? "" : "; templates: " + templateNames,
            b.errorCount() ? fmt::format(", {} errors", b.errorCount()) : "");
  for (auto& [node, active] : roots)
    if (active && node && guard) node->SetActive(true);
  load.op->scene_ = guard;
  load.op->progress_ = 1;
  // Set after the hooks, so an operation never looks finished while its scene is still waking.
  load.op->done_ = true;
  return guard.Get();
}

// One frame of the first asynchronous load; true when it is finished.
bool SceneManager::StepLoad(Load& load) {
  AsyncOperation& op = *load.op;
  if (!load.builder) {
    // The read runs alongside one whole frame; after that the frame waits for
    // it, so a load takes the same frames on every machine (play scripts rely on it).
    if (engine_->time().frameCount <= load.requestFrame) return false;
    // A future gives its value only once. The builder made below, or the true returned on failure,
    // keeps this line from being reached again.
    SceneFileText file = CheckShape(load.file.get());
    if (!file.ok()) {
      Log::Error("LoadSceneAsync: {}", file.error);
      op.done_ = true;
      op.failed_ = true;
      return true;
    }
    load.builder = MakeBuilder(std::move(file));
    op.progress_ = kReadShare;
    return false;
  }
  if (!load.builder->done()) {
    // The first slice reads the header, which counts the work.
    int budget = 1;
    // Later slices are sized by what is built so far: with 40 nodes and components made and half
    // the work left, the budget is 40 * 0.5 / 2 + 1 = 11, capped by nodesPerFrame. The added 1 and
    // the lower bound keep each frame moving forward.
    if (load.buildFrames > 0) {
      float left = 1 - load.builder->progress();
      int total = std::max(
          1, load.builder->nodeCount() + load.builder->templateNodeCount() + load.builder->componentCount());
      budget = std::clamp(int(float(total) * left / kMinBuildFrames) + 1, 1, std::max(1, nodesPerFrame));
    }
    ++load.buildFrames;
    load.builder->Step(budget);
    // Maps the builder's share onto the span from 0.1 to 0.9: half built shows as 0.1 + 0.8 * 0.5
    // = 0.5. A build that finishes here is activated in a later frame at the earliest.
    op.progress_ =
        kReadShare + (kReadyProgress - kReadShare) * (load.builder->done() ? 1 : load.builder->progress());
    return false;
  }
  op.progress_ = kReadyProgress;
  // A load held back here stays at the front of the list, so the loads queued behind it wait as
  // well.
  if (!op.allowSceneActivation) return false;
  Activate(load);
  return true;
}

// ---- unloading -----------------------------------------------------------------------

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
  if (!Usable("UnloadSceneAsync")) return Failed();
  Scene* s = GetSceneByBuildIndex(buildIndex);
  if (!s) {
    Log::Error("UnloadSceneAsync: no open scene has build index {}", buildIndex);
    return Failed();
  }
  return UnloadSceneAsync(s);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  if (!Usable("UnloadSceneAsync")) return Failed();
  Scene* s = GetSceneByName(name);
  if (!s) {
    Log::Error("UnloadSceneAsync: no open scene is named '{}'", name);
    return Failed();
  }
  return UnloadSceneAsync(s);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  if (!Usable("UnloadSceneAsync")) return Failed();
  auto& open = engine_->scenes();
  // Only compares the address with the open scenes and does not look into `scene`, so a pointer to
  // a closed scene ends in an error line.
  bool isOpen = scene && std::any_of(open.begin(), open.end(), [&](auto& s) { return s.get() == scene; });
  if (!isOpen) {
    Log::Error("UnloadSceneAsync: the scene is not open");
    return Failed();
  }
  auto op = std::make_shared<AsyncOperation>();
  unloads_.push_back({op, Ref<Scene>(scene)});
  return op;
}

void SceneManager::Forget(const Scene* scene) {
  // Also drops entries whose scene is gone already. With null it does just that, which is how
  // Update() uses it.
  std::erase_if(loaded_, [&](const LoadedScene& l) { return !l.scene || l.scene.Get() == scene; });
}

// ---- the frame ----------------------------------------------------------------------

void SceneManager::Update() {
  if (!engine_) return;
  if (pendingSingle_ >= 0) {
    std::string name = build_.NameAt(pendingSingle_);
    // Cleared before the load, because hooks of the new scene may call LoadScene() again; clearing
    // it afterwards would lose that request.
    pendingSingle_ = -1;
    LoadSceneNow(name, LoadSceneMode::Single);
  }
  std::vector<Unload> unloads;
  // Taken out of the member first: code run by an unload may ask for further unloads, which then
  // wait for the next frame instead of growing the list being walked.
  unloads.swap(unloads_);
  for (auto& u : unloads) {
    if (Scene* s = u.scene.Get()) {
      Forget(s);
      engine_->UnloadScene(*s);
    }
    // Reached even when the scene was already gone, since what the caller waits for has come about
    // either way.
    u.op->progress_ = 1;
    u.op->done_ = true;
  }
  // Loads run one after the other, in the order they were asked for.
  if (!loads_.empty() && StepLoad(*loads_.front())) loads_.erase(loads_.begin());
  // Clears the records, and with them the templates, of scenes closed by other means than this
  // manager.
  Forget(nullptr);
}

// ---- open scenes ----------------------------------------------------------------------

Scene* SceneManager::GetActiveScene() const { return engine_ ? engine_->activeScene() : nullptr; }

bool SceneManager::SetActiveScene(Scene* scene) {
  // A null scene is refused without an error line of its own.
  if (!Usable("SetActiveScene") || !scene) return false;
  for (auto& s : engine_->scenes()) {
    if (s.get() == scene) {
      engine_->SetActiveScene(scene);
      return true;
    }
  }
  Log::Error("SetActiveScene: the scene '{}' is not open", scene->name());
  return false;
}

int SceneManager::sceneCount() const { return engine_ ? int(engine_->scenes().size()) : 0; }

Scene* SceneManager::GetSceneAt(int index) const {
  if (!engine_ || index < 0 || index >= sceneCount()) return nullptr;
  return engine_->scenes()[size_t(index)].get();
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
  return engine_ ? engine_->FindScene(name) : nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  if (!engine_) return nullptr;
  // A scene opened additively more than once shares its index; the first in the engine's order is
  // returned.
  for (auto& s : engine_->scenes())
    if (s->buildIndex() == buildIndex) return s.get();
  return nullptr;
}

void SceneManager::DontDestroyOnLoad(SceneNode& node) {
  if (Usable("DontDestroyOnLoad")) engine_->DontDestroyOnLoad(node);
}

// ---- templates ----------------------------------------------------------------------

SceneNode* SceneManager::FindTemplate(std::string_view name, const Scene* scene) {
  // Templates are searched from near to far: those of the given scene, then those of the open
  // scenes in the order they were loaded, then the template files.
  auto search = [&](const LoadedScene& l) -> SceneNode* {
    for (auto& [n, node] : l.templates)
      if (n == name) return node.get();
    return nullptr;
  };
  if (scene)
    for (auto& l : loaded_)
      if (l.scene.Get() == scene)
        if (SceneNode* t = search(l)) return t;
  // Entries whose scene has closed but has not been forgotten yet are passed over.
  for (auto& l : loaded_)
    if (l.scene)
      if (SceneNode* t = search(l)) return t;
  return FindTemplateFile(name);
}

SceneNode* SceneManager::FindTemplateFile(std::string_view name) {
  // Checked first because the name becomes part of a file path below.
  if (!IsValidSceneName(name)) return nullptr;
  // A hit may be null: that is the remembered answer for a name that gave no template.
  if (auto it = templateFiles_.find(name); it != templateFiles_.end()) return it->second.get();
  // A template file that names itself, directly or not, would never finish.
  if (std::find(templatesLoading_.begin(), templatesLoading_.end(), name) != templatesLoading_.end())
    return nullptr;
  if (!engine_) return nullptr;
  const std::string file = "templates/" + std::string(name) + ".json";
  SceneFileText text = ReadSceneFile(root_, file);
  std::unique_ptr<SceneNode> root;
  if (text.ok()) {
    // Stays on the list while the file is built. If template A refers to B and B back to A, the
    // inner request for A gets null and the build ends.
    templatesLoading_.emplace_back(name);
    SceneBuilder b(*engine_, text.file, text.json, SceneBuilder::Kind::Template,
                   [this](std::string_view other) { return FindTemplateFile(other); });
    b.Step(INT_MAX);
    templatesLoading_.pop_back();
    auto built = b.TakeTemplates();
    // Empty when the root entry was refused; the name is then remembered as null.
    if (!built.empty()) root = std::move(built.front().second);
  } else if (std::error_code ec; std::filesystem::exists(root_ + "/" + file, ec)) {
    // Told only when something is there; looked at, never opened (it may be a FIFO).
    Log::Error("{}", text.error);
  }
  // Remembered even when missing, so that a bad name is looked up once.
  SceneNode* out = root.get();
  templateFiles_.emplace(std::string(name), std::move(root));
  return out;
}

}  // namespace solvane
