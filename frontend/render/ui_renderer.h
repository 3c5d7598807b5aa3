#pragma once
// Draws the engine's UI canvases (images and text labels of platform/ui)
// through the 2D batch: the screen-space ones over the window, the
// world-space ones in a view of the world, depth tested against the scene.

#include <map>
#include <memory>
#include <vector>

#include "frontend/render/batch2d.h"
#include "frontend/render/gl_util.h"
#include "platform/ui/draw_list.h"

namespace solvane {

class Engine;
struct ViewSetup;
namespace ui {
class Font;
}

class UiRenderer {
 public:
  UiRenderer() = default;
  UiRenderer(const UiRenderer&) = delete;
  ~UiRenderer();
  // The screen-space canvases. Call between Batch2D::Begin and End; `height`
  // is the window's, to turn y-up pixels into rows.
  void Draw(const Engine& engine, Batch2D& batch, int height);
  // The world-space canvases, after the scene has been drawn into the bound
  // target with `view`. Uses the batch on its own (no Begin around it).
  void DrawWorld(const Engine& engine, Batch2D& batch, const ViewSetup& view);

 private:
  struct Atlas {
    GLuint texture = 0;
    uint64_t version = 0;
  };
  GLuint AtlasOf(const std::shared_ptr<ui::Font>& font, Batch2D& batch);
  // One graphic; `height` turns its y-up coordinates into the batch's rows.
  void DrawItem(const ui::DrawItem& item, Batch2D& batch, float height);
  // The ring around the control with the keyboard or gamepad focus.
  void DrawFocus(Batch2D& batch, float height);

  gl::TextureCache textures_;
  std::map<const ui::Font*, std::pair<std::weak_ptr<ui::Font>, Atlas>> atlases_;
};

}  // namespace solvane
