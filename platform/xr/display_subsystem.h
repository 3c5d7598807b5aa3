#pragma once
// XR display subsystems: the stereo outputs a loader creates when it is
// initialised. A handle outlives its subsystem safely: once the loader that made
// it is deinitialised the subsystem is gone, and starting it again does nothing.

#include <memory>
#include <string>
#include <vector>

namespace solvane::xr {

class DisplaySubsystem {
 public:
  explicit DisplaySubsystem(std::string id) : id_(std::move(id)) {}
  DisplaySubsystem(const DisplaySubsystem&) = delete;
  DisplaySubsystem& operator=(const DisplaySubsystem&) = delete;

  const std::string& id() const { return id_; }
  bool running() const { return running_; }
  // False once the loader that created it has been deinitialised.
  bool valid() const { return valid_; }

  void Start();
  void Stop();

 private:
  friend class Loader;
  void Destroy();

  std::string id_;
  bool running_ = false;
  bool valid_ = true;
};

// Every display subsystem instance that exists now, in creation order.
std::vector<std::shared_ptr<DisplaySubsystem>> GetDisplaySubsystems();

namespace detail {
void RegisterDisplay(std::shared_ptr<DisplaySubsystem> display);
void UnregisterDisplay(const DisplaySubsystem& display);
void ClearDisplays();
}  // namespace detail

}  // namespace solvane::xr
