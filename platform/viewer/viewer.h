#pragma once
// The phone-VR viewer: its overlay buttons (close, gear), its trigger, the
// device-parameter scan and the saved viewer profile, the screen parameters and
// the head orientation the cameras follow.
//
// Button presses and the trigger are fed by the front end (the viewer overlay,
// a key or a touch) and by play scripts; the viewer's per-frame update, an
// engine system at the input stage (see InstallSystems), turns them into this
// frame's state. So "pressed" is true for exactly the frame after the press.
// Main thread only.

#include <cstddef>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>

#include "platform/viewer/viewer_profile.h"

namespace solvane {
class Engine;
}

namespace solvane::viewer {

struct ScreenParams {
  int width = 0;
  int height = 0;
  float dpi = 0;
};

class Viewer {
 public:
  static constexpr float kMinTriggerHoldSeconds = 0.5f;
  static constexpr const char* kProfileFileName = "viewer_profile.json";

  static Viewer& Shared();
  Viewer() = default;
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // ---- the viewer operations the game calls ----------------------------------
  // A viewer profile is saved on the device.
  bool HasDeviceParams();
  // Starts the scan flow (the front end shows the profile picker); nothing
  // when a scan is under way already.
  void ScanDeviceParams();
  bool IsGearButtonPressed() const { return gearThisFrame_; }
  bool IsCloseButtonPressed() const { return closeThisFrame_; }
  // The trigger has been held down for at least kMinTriggerHoldSeconds; true in
  // every frame of the hold from then on, never for a short tap.
  bool IsTriggerHeldPressed() const { return triggerSeen_ && heldSeconds_ >= kMinTriggerHoldSeconds - 1e-6; }
  // Makes the current head direction the forward direction (resets the yaw).
  void Recenter();
  // A scan has saved a profile that is not applied yet.
  bool HasNewDeviceParams() const { return newParams_; }
  // Applies the saved profile. The first update of a run applies it too, as
  // the device's SDK does when it starts, so a restart keeps the player's viewer.
  void ReloadDeviceParams();
  // Reads the screen's size and density.
  void UpdateScreenParams();

  // ---- what the front end draws ------------------------------------------------
  const ViewerProfile& deviceParams() const { return applied_; }
  const ScreenParams& screenParams() const { return screen_; }
  bool scanning() const { return scanning_; }
  // Relative to the recentred forward direction, in the engine's euler
  // convention: yaw about +y, positive pitch looks down. Degrees.
  float headYaw() const;
  float headPitch() const { return pitch_; }
  glm::quat HeadRotation() const;

  // ---- input from the front end and play scripts ---------------------------------
  void PressGear() { gearPending_ = true; }
  void PressClose() { closePending_ = true; }
  void SetTriggerDown(bool down) { triggerDown_ = down; }
  bool triggerDown() const { return triggerDown_; }
  // The head's orientation as the device reports it (before recentring).
  void SetHeadOrientation(float yawDegrees, float pitchDegrees);
  float deviceYaw() const { return yaw_; }
  // Turns the head by these angles (the desktop's mouse and stick look).
  void RotateHead(float yawDegrees, float pitchDegrees);
  // The head straight ahead again: no yaw, no pitch, no recentring.
  void ResetHead() { yaw_ = pitch_ = recenterYaw_ = 0; }
  // Ends the scan with one of BuiltInProfiles() and saves it; false (with an
  // error line) for an index out of range, no scan or a failed save.
  bool FinishScan(size_t profileIndex);
  // The player closed the picker (Skip): nothing is saved, the saved profile stays.
  void CancelScan();
  // A scan still open after this many seconds ends (headless runs): with the
  // saved profile kept, or the default one saved when there is none; 0 waits
  // for the player (the window).
  float scanTimeout = 10;

  // ---- storage -------------------------------------------------------------------------
  // Defaults to kProfileFileName in the data directory.
  void SetProfilePath(std::filesystem::path path);
  std::filesystem::path profilePath() const;

  // The per-frame update.
  void BeginFrame(float seconds);
  // Back to the state of a fresh start (tests).
  void Reset();

 private:
  enum class Saved { Unknown, Absent, Present };
  void CheckSaved();
  std::optional<ViewerProfile> ReadSaved();
  bool Save(const ViewerProfile& profile);

  std::filesystem::path path_;
  Saved saved_ = Saved::Unknown;
  bool startApplied_ = false;  // the first update of this run (or profile path) has applied the saved profile
  ViewerProfile applied_;
  bool newParams_ = false;
  bool scanning_ = false;
  double scanSeconds_ = 0;
  ScreenParams screen_;

  bool gearPending_ = false, closePending_ = false;
  bool gearThisFrame_ = false, closeThisFrame_ = false;
  bool triggerDown_ = false;
  bool triggerSeen_ = false;  // the last update saw the trigger down
  double heldSeconds_ = 0;

  float yaw_ = 0, pitch_ = 0, recenterYaw_ = 0;
};

// The head orientation of the shared viewer, for the cameras.
glm::quat HeadRotation();
// Adds the viewer's per-frame update to the engine's input stage, and the
// tracked-pose step that turns the main camera with the head (tracked_pose.h).
void InstallSystems(Engine& engine);

}  // namespace solvane::viewer
