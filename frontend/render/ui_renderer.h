#pragma once
// Draws the engine's screen-space UI canvases (images and text labels of
// platform/ui) through the 2D batch. World-space canvases are not drawn yet.

#include <map>
#include <memory>

#include "frontend/render/batch2d.h"
#include "frontend/render/gl_util.h"

namespace solvane {

class Engine;
namespace ui {
class Font;
}

class UiRenderer {
 public:
  UiRenderer() = default;
  UiRenderer(const UiRenderer&) = delete;
  ~UiRenderer();
  // Call between Batch2D::Begin and End; `height` is the window's, to turn y-up pixels into rows.
  void Draw(const Engine& engine, Batch2D& batch, int height);

 private:
  struct Atlas {
    GLuint texture = 0;
    uint64_t version = 0;
  };
  GLuint AtlasOf(ui::Font& font, Batch2D& batch);

  gl::TextureCache textures_;
  std::map<const ui::Font*, std::pair<std::weak_ptr<ui::Font>, Atlas>> atlases_;
};

}  // namespace solvane
