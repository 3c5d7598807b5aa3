/*
 * Chooses and drives the active loader. Both initialising paths go through TryLoader, which alone
 * sets active_; starting and stopping then reach the loader through activeLoader(), which ignores
 * one deinitialised elsewhere.
 */
#include "platform/xr/loader_manager.h"

#include "platform/core/log.h"

namespace solvane::xr {

bool LoaderManager::TryLoader(const std::shared_ptr<Loader>& loader) {
  // A null entry counts as a failed loader, and a failure leaves active_ unchanged.
  if (!loader || !loader->Initialize()) return false;
  active_ = loader;
  Log::Info("XR loader '{}' initialised", loader->name());
  return true;
}

Routine LoaderManager::InitializeLoader() {
  if (activeLoader()) {
    Log::Warning("XR manager already has an active loader");
    co_return;
  }
  // A second run ends here while the first still waits between loaders.
  if (initializing_) co_return;
  initializing_ = true;
  // Cleared even when the routine's owner goes away while it waits.
  struct Busy {
    // Lives in the coroutine's frame, so its destructor runs both when the routine finishes and
    // when it is destroyed while suspended.
    bool& flag;
    ~Busy() { flag = false; }
  } busy{initializing_};
  // A copy: the configured list may change while this routine waits.
  const auto candidates = loaders_;
  for (const auto& loader : candidates) {
    if (TryLoader(loader)) break;
    co_await NextFrame();
  }
  // Asks the manager rather than the loop, so a loader made active elsewhere during a wait also
  // counts as success.
  if (!activeLoader()) Log::Error("No XR loader could be initialised");
}

bool LoaderManager::InitializeLoaderSync() {
  if (activeLoader()) {
    Log::Warning("XR manager already has an active loader");
    return true;
  }
  for (const auto& loader : loaders_)
    if (TryLoader(loader)) return true;
  Log::Error("No XR loader could be initialised");
  return false;
}

void LoaderManager::StartSubsystems() {
  Loader* loader = activeLoader();
  if (loader && !loader->Start()) Log::Error("XR loader '{}' could not start its subsystems", loader->name());
}

void LoaderManager::StopSubsystems() {
  if (Loader* loader = activeLoader()) loader->Stop();
}

void LoaderManager::DeinitializeLoader() {
  // Uses active_ directly, so a loader already deinitialised elsewhere is forgotten too.
  if (active_) active_->Deinitialize();
  active_.reset();
}

std::shared_ptr<Loader> MakeCardboardLoader() {
  return std::make_shared<Loader>(kCardboardLoaderName, kCardboardDeviceName,
                                  std::vector<std::string>{"cardboard-display"});
}

GeneralSettings::GeneralSettings() { manager_.loaders().push_back(MakeCardboardLoader()); }

GeneralSettings& GeneralSettings::Instance() {
  static GeneralSettings instance;
  return instance;
}

}  // namespace solvane::xr
