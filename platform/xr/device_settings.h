#pragma once
// XR device settings: which XR device is loaded and whether XR rendering is on.
// Loading a device by name takes effect in a later frame, as on the devices the
// game targets: the request is applied by the XR system at the input stage of
// the next frame (see xr::InstallSystems).

#include <cstdint>
#include <optional>
#include <string>

namespace solvane::xr {

class DeviceSettings {
 public:
  static DeviceSettings& Shared();

  // The device of the initialised loader; empty when no device is loaded.
  std::string loadedDeviceName() const;
  // An empty name unloads the device. Unknown names are refused with an error
  // line when the request is applied.
  void LoadDeviceByName(std::string name);
  bool loadPending() const { return pending_.has_value(); }

  // The flag that enables XR rendering.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }

  // Applies a load requested before frame `frame`.
  void Update(uint64_t frame);
  void Reset();

 private:
  void Apply(const std::string& name);

  std::optional<std::string> pending_;
  uint64_t requestedFrame_ = 0;
  bool enabled_ = true;
};

}  // namespace solvane::xr
