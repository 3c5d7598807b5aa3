/*
 * Holds the state of one shared viewer and moves it on once per frame. The front end's presses are
 * parked in pending flags, and BeginFrame turns them into flags for a single frame, times the
 * trigger hold and ends an overdue scan. A finished scan only saves its profile;
 * ReloadDeviceParams reads the file back and applies it. Whether a file is saved is remembered in
 * saved_, so the disk is not asked each time. Head yaw is stored raw, and recentring is subtracted
 * on reading.
 */
#include "platform/viewer/viewer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/screen.h"
#include "platform/core/stored_file.h"
#include "platform/scene/engine.h"
#include "platform/scene/transform.h"
#include "platform/viewer/tracked_pose.h"

namespace solvane::viewer {

namespace fs = std::filesystem;

namespace {

// A profile is a few hundred bytes; anything near this is not one.
constexpr std::size_t kMaxProfileBytes = 1 << 20;

// (-180, 180]
float WrapDegrees(float degrees) {
  // fmod keeps the sign, so the result may be off by one turn either way: 190 becomes -170, -190
  // becomes 170, and -180 becomes 180.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

Viewer& Viewer::Shared() {
  static Viewer viewer;
  return viewer;
}

bool Viewer::HasDeviceParams() {
  CheckSaved();
  return saved_ == Saved::Present;
}

void Viewer::ScanDeviceParams() {
  if (scanning_) return;
  scanning_ = true;
  scanSeconds_ = 0;
  Log::Info("Viewer: scanning device parameters");
}

void Viewer::Recenter() { recenterYaw_ = yaw_; }

void Viewer::ReloadDeviceParams() {
  // Cleared even if the read below fails; applied_ then keeps the profile it had.
  newParams_ = false;
  if (auto profile = ReadSaved()) {
    applied_ = *profile;
    Log::Info("Viewer: using {} {}", applied_.vendor, applied_.model);
  }
}

void Viewer::UpdateScreenParams() {
  const ScreenState& s = Screen::State();
  screen_ = {s.width, s.height, s.dpi};
}

// Wrapped again after the subtraction: a yaw of 170 recentred at -170 gives 340, which is -20.
float Viewer::headYaw() const { return WrapDegrees(yaw_ - recenterYaw_); }

glm::quat Viewer::HeadRotation() const { return EulerToQuat({pitch_, headYaw(), 0}); }

void Viewer::SetHeadOrientation(float yawDegrees, float pitchDegrees) {
  // A NaN or infinite angle counts as 0. Otherwise it would stay in yaw_ and spoil every later
  // turn.
  yaw_ = WrapDegrees(Finite(yawDegrees));
  pitch_ = std::clamp(Finite(pitchDegrees), -90.0f, 90.0f);
}

void Viewer::RotateHead(float yawDegrees, float pitchDegrees) {
  SetHeadOrientation(yaw_ + Finite(yawDegrees), pitch_ + Finite(pitchDegrees));
}

bool Viewer::FinishScan(size_t profileIndex) {
  if (!scanning_) {
    Log::Error("Viewer: no parameter scan is under way");
    return false;
  }
  const auto& profiles = BuiltInProfiles();
  if (profileIndex >= profiles.size()) {
    Log::Error("Viewer: there is no viewer profile {} (there are {})", profileIndex, profiles.size());
    return false;
  }
  // The scan is over even if saving fails, and newParams_ is then left as it was. A bad index
  // returns earlier and keeps the scan open.
  scanning_ = false;
  if (!Save(profiles[profileIndex])) return false;
  newParams_ = true;
  Log::Info("Viewer: saved {} {}", profiles[profileIndex].vendor, profiles[profileIndex].model);
  return true;
}

void Viewer::CancelScan() {
  if (scanning_) Log::Info("Viewer: scan cancelled");
  scanning_ = false;
}

void Viewer::SetProfilePath(fs::path path) {
  path_ = std::move(path);
  // A new path makes the cached answer void, and the next BeginFrame loads the profile from there
  // unless a scan's result is waiting.
  saved_ = Saved::Unknown;
  startApplied_ = false;
}

fs::path Viewer::profilePath() const { return path_.empty() ? DataDirectory() / kProfileFileName : path_; }

void Viewer::BeginFrame(float seconds) {
  seconds = std::max(0.0f, Finite(seconds));
  if (!startApplied_) {
    startApplied_ = true;
    // A profile a scan left unapplied is applied by the game's own reload.
    if (!newParams_) ReloadDeviceParams();
  }
  // Several presses between two frames merge into one.
  gearThisFrame_ = std::exchange(gearPending_, false);
  closeThisFrame_ = std::exchange(closePending_, false);
  // The frame that first sees the trigger down starts the hold at zero.
  heldSeconds_ = triggerDown_ && triggerSeen_ ? heldSeconds_ + seconds : 0;
  // Must come after the hold is computed. With frames of 0.25 s the hold runs 0, 0.25, 0.5, so the
  // third frame counts as held.
  triggerSeen_ = triggerDown_;
  if (scanning_ && scanTimeout > 0) {
    scanSeconds_ += seconds;
    if (scanSeconds_ >= scanTimeout) {
      if (HasDeviceParams()) {
        Log::Info("Viewer: scan timed out; keeping the saved viewer profile");
        CancelScan();
      } else {
        Log::Info("Viewer: scan timed out; using the default viewer profile");
        FinishScan(0);
      }
    }
  }
}

void Viewer::Reset() {
  path_.clear();
  saved_ = Saved::Unknown;
  startApplied_ = false;
  applied_ = {};
  newParams_ = scanning_ = false;
  scanSeconds_ = 0;
  screen_ = {};
  gearPending_ = closePending_ = gearThisFrame_ = closeThisFrame_ = false;
  triggerDown_ = triggerSeen_ = false;
  heldSeconds_ = 0;
  ResetHead();
  scanTimeout = 10;
}

void Viewer::CheckSaved() {
  if (saved_ != Saved::Unknown) return;
  saved_ = ReadSaved() ? Saved::Present : Saved::Absent;
}

std::optional<ViewerProfile> Viewer::ReadSaved() {
  const fs::path file = profilePath();
  std::error_code ec;
  // A folder, a FIFO or a device at the name is refused at once, like damage.
  const StoredFileRead read = ReadStoredFile(file, kMaxProfileBytes);
  if (read.state == StoredFileRead::State::Missing) {
    saved_ = Saved::Absent;
    return std::nullopt;
  }
  std::string problem = read.error;
  std::optional<ViewerProfile> profile;
  if (read.state == StoredFileRead::State::Read) {
    // With exceptions off, broken JSON comes back discarded and leaves problem empty, which is
    // filled in below.
    const nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
    if (!j.is_discarded()) profile = ProfileFromJson(j, &problem);
  }
  if (profile) {
    saved_ = Saved::Present;
    return profile;
  }
  if (problem.empty()) problem = "not valid JSON";
  // Kept aside, not overwritten, so the player's file can still be looked at.
  fs::path aside = file;
  aside += ".damaged";
  // Looks for a free name, .damaged, then .damaged-1 and so on, since a rename can replace an
  // earlier copy.
  for (int n = 1; fs::exists(aside, ec); ++n)
    aside = fs::path(file.string() + ".damaged-" + std::to_string(n));
  fs::rename(file, aside, ec);
  Log::Error("Viewer: the saved viewer profile {} is damaged ({}); {}", file.string(), problem,
             ec ? "it could not be moved aside" : "moved to " + aside.filename().string());
  saved_ = Saved::Absent;
  return std::nullopt;
}

bool Viewer::Save(const ViewerProfile& profile) {
  const fs::path file = profilePath();
  // Through a temp file made afresh: a crash leaves the old profile or the new
  // one, and a link planted at the temp file's name is never written through.
  std::string error;
  if (!WriteFileAtomically(file, ToJson(profile).dump(2) + '\n', error)) {
    Log::Error("Viewer: could not save {}: {}", file.string(), error);
    return false;
  }
  saved_ = Saved::Present;
  return true;
}

glm::quat HeadRotation() { return Viewer::Shared().HeadRotation(); }

void InstallSystems(Engine& engine) {
  // Unscaled time keeps the trigger hold and the scan timeout in real seconds when the game is
  // slowed or paused. The engine is captured by reference and must outlive the system.
  engine.AddSystem(Stage::Input, "viewer",
                   [&engine] { Viewer::Shared().BeginFrame(engine.time().unscaledDeltaTime); });
  InstallTrackedPose(engine);
}

}  // namespace solvane::viewer
