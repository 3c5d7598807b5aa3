#pragma once
// The desktop front end's presenter: a window, the forward renderer, the
// stereo view with its lens pass and viewer controls, the overlays, the 2D
// batch for UI and the sound device.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/audio/audio_device.h"
#include "frontend/presenter.h"
#include "frontend/render/baked_font.h"
#include "frontend/render/batch2d.h"
#include "frontend/render/gl_util.h"
#include "frontend/render/overlay_state.h"
#include "frontend/render/scene_renderer.h"
#include "frontend/render/stereo_ui_panel.h"
#include "frontend/render/ui_renderer.h"
#include "frontend/window/window.h"
#include "platform/viewer/viewer_profile.h"

namespace solvane {

struct PresenterOptions {
  WindowOptions window;
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  bool showFrameTime = false;  // the developers' frame-time box (F3 in development builds)
  bool audio = true;          // false, or no sound device: playback time still runs
};

// Default options for this build: the frame-time box off.
PresenterOptions DefaultPresenterOptions();

// What an extra UI drawer gets each frame (after the world and the scenes'
// UI canvases, before the overlays).
struct UiContext {
  Batch2D& batch;
  const BakedFont& font;
  GLuint fontAtlas;
  int width, height;
  bool stereo;  // the stereo view shows the scenes' screen-space canvases on a panel in the world
};

class GlPresenter : public Presenter {
 public:
  explicit GlPresenter(PresenterOptions options = DefaultPresenterOptions());
  ~GlPresenter() override;
  // False when the window or GL could not be set up (see the log).
  bool ok() const { return ok_; }

  bool PumpEvents() override;
  void Present(Engine& engine) override;
  bool Screenshot(const std::string& path) override;

  void SetEventCallback(std::function<void(const WindowEvent&)> callback) { onEvent_ = std::move(callback); }
  // Handles an event as if the window had reported it (front-end controls first, then the callback).
  void Inject(const WindowEvent& event);
  // Leaving stereo drops the world panel of the screen-space canvases and its gaze pointer at once.
  void SetStereo(bool on) {
    stereo_ = on;
    if (!on) panel_.Drop();
  }
  bool stereo() const { return stereo_; }
  void SetOverlayState(const OverlayState& state) { overlays_ = state; }
  void SetUiDrawer(std::function<void(UiContext&)> drawer) { uiDrawer_ = std::move(drawer); }
  void SetShowFrameTime(bool on) { options_.showFrameTime = on; }
  // Rays and lines that physics and behaviours draw for development views (off by default).
  void SetShowDebugLines(bool on) { renderer_.SetShowDebugLines(on); }
  bool showDebugLines() const { return renderer_.showDebugLines(); }
  void SetVsync(bool on) { window_.SetVsync(on); }
  void ResizeWindow(int width, int height) { window_.Resize(width, height); }
  void SetMouseLocked(bool locked) { window_.SetMouseLocked(locked); }

  // The viewer's controls in stereo mode, in window pixels from the top-left.
  PixelRect ViewerCloseRect() const;
  PixelRect ViewerGearRect() const;

  // Draws a frame that only clears and swaps (the baseline of the benchmark).
  void PresentEmpty();

  // Mouse motion summed over the last PumpEvents (for mouse-look).
  glm::vec2 frameMouseDelta() const { return window_.frameMouseDelta(); }
  int width() const { return window_.width(); }
  int height() const { return window_.height(); }
  Batch2D& batch() { return batch_; }
  const BakedFont& font() const { return font_; }
  GLuint fontAtlas() const { return fontAtlas_; }
  const RenderStats& stats() const { return renderer_.stats(); }
  float lastFrameMilliseconds() const { return frameMs_; }

 private:
  // A front-end control, or with no event a surface that takes the press for nobody
  // (a full-screen ad, a panel's dimmed backdrop): the game beneath never sees it.
  struct Hit {
    PixelRect rect;
    std::string event;
  };
  void DrawWorldFlat(const Engine& engine, int w, int h, int samples);
  void DrawWorldStereo(const Engine& engine, int w, int h);
  // Both eyes' lenses from the viewer's profile and the window's size.
  static std::array<viewer::EyeLens, 2> StereoLenses(int w, int h);
  void DrawViewerOverlay(bool gazeOnControl);
  void DrawOverlays();
  // The banners where their positions place them: on the whole window, or in
  // the stereo view in each eye's half below the viewer's controls.
  void DrawBanners(bool clickable);
  void DrawBanner(const OverlayState::Banner& banner, const PixelRect& area, bool clickable);
  bool Button(const PixelRect& r, const std::string& label, const std::string& event, const Color& fill);
  void Panel(const std::string& title, const std::string& body, const std::string& closeEvent,
             const std::string& closeLabel);
  void Emit(const WindowEvent& e);
  void Finish();

  PresenterOptions options_;
  Window window_;
  bool ok_ = false;
  bool stereo_ = false;
  OverlayState overlays_;
  std::function<void(const WindowEvent&)> onEvent_;
  std::function<void(UiContext&)> uiDrawer_;
  BakedFont font_;
  GLuint fontAtlas_ = 0;
  Batch2D batch_;
  SceneRenderer renderer_;
  UiRenderer ui_;
  StereoUiPanel panel_;
  gl::Program lens_;
  GLuint emptyVao_ = 0;
  gl::Target scene_, resolved_, frame_, eyes_[2], eyesResolved_[2];
  std::vector<Hit> hits_;
  // Mouse buttons whose press a front-end surface took: their release is its too.
  std::vector<std::string> swallowedButtons_;
  std::unique_ptr<AudioDevice> audio_;
  uint64_t lastPresent_ = 0;
  float frameMs_ = 0;
  float smoothedMs_ = 0;
};

}  // namespace solvane
