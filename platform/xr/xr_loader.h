#pragma once
// An XR loader: brings one XR device up and down. Initialising creates the
// device's display subsystems, starting runs them, stopping halts them and
// deinitialising destroys them. Tests make initialise or start fail by setting
// the failure flags instead of replacing the loader.

#include <memory>
#include <string>
#include <vector>

#include "platform/xr/display_subsystem.h"

namespace solvane::xr {

class Loader {
 public:
  // `deviceName` is what the device settings report while this loader is
  // initialised; one display subsystem is created per entry of `displayIds`.
  Loader(std::string name, std::string deviceName, std::vector<std::string> displayIds);
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  ~Loader();

  const std::string& name() const { return name_; }
  const std::string& deviceName() const { return deviceName_; }
  bool initialized() const { return initialized_; }
  bool started() const { return started_; }
  const std::vector<std::shared_ptr<DisplaySubsystem>>& displays() const { return displays_; }

  // Both return success. Initialising an initialised loader succeeds at once;
  // starting needs an initialised loader.
  bool Initialize();
  bool Start();
  void Stop();
  void Deinitialize();

  // Configuration for tests and the front end's failure switches.
  bool failInitialize = false;
  bool failStart = false;

 private:
  std::string name_;
  std::string deviceName_;
  std::vector<std::string> displayIds_;
  std::vector<std::shared_ptr<DisplaySubsystem>> displays_;
  bool initialized_ = false;
  bool started_ = false;
};

}  // namespace solvane::xr
