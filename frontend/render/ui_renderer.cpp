#include "frontend/render/ui_renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "frontend/render/scene_renderer.h"
#include "platform/ui/font.h"
#include "platform/ui/image_fill.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"

namespace solvane {

UiRenderer::~UiRenderer() {
  for (auto& [font, entry] : atlases_)
    if (entry.second.texture) glDeleteTextures(1, &entry.second.texture);
}

GLuint UiRenderer::AtlasOf(ui::Font& font, Batch2D& batch) {
  auto& entry = atlases_[&font];
  Atlas& atlas = entry.second;
  // Glyphs are baked as text first needs them: upload again when the atlas grew.
  if (!atlas.texture || atlas.version != font.atlasVersion()) {
    if (atlas.texture) glDeleteTextures(1, &atlas.texture);
    atlas.texture =
        batch.UploadFontAtlas(ui::Font::kAtlasSize, ui::Font::kAtlasSize, font.atlasPixels().data());
    atlas.version = font.atlasVersion();
  }
  return atlas.texture;
}

void UiRenderer::DrawItem(const ui::DrawItem& item, Batch2D& batch, float h) {
  auto toRows = [&](glm::vec2 min, glm::vec2 max) {
    return PixelRect{min.x, h - max.y, max.x - min.x, max.y - min.y};
  };
  auto drawText = [&](const ui::TextLayout& layout, const std::string& fontName) {
    if (layout.quads.empty()) return;
    std::shared_ptr<ui::Font> font = ui::Font::Get(fontName);
    GLuint atlas = AtlasOf(*font, batch);  // after Layout: its glyphs are baked by now
    for (const ui::GlyphQuad& q : layout.quads)
      batch.Quad(toRows(q.min, q.max), q.color, atlas, {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y});
  };
  if (auto* image = dynamic_cast<const ui::Image*>(item.graphic)) {
    const std::vector<ui::FillVertex> shape = ui::FillTriangles(*image, item.rect);
    if (shape.empty()) return;
    const GLuint texture = image->sprite.empty() ? 0 : textures_.Get(image->sprite);
    // Texture rows run top to bottom: v counts from the image's top.
    for (size_t i = 0; i + 2 < shape.size(); i += 3) {
      glm::vec2 p[3], uv[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = {shape[i + k].position.x, h - shape[i + k].position.y};
        uv[k] = {shape[i + k].uv.x, 1 - shape[i + k].uv.y};
      }
      batch.Triangle(p, uv, image->color, texture);
    }
  } else if (auto* text = dynamic_cast<const ui::Text*>(item.graphic)) {
    drawText(text->Layout(), text->font);
  } else if (auto* label = dynamic_cast<const ui::RichLabel*>(item.graphic)) {
    drawText(label->Layout(), label->font);
  }
}

void UiRenderer::Draw(const Engine& engine, Batch2D& batch, int height) {
  for (const ui::DrawItem& item : ui::BuildDrawList(engine))
    if (item.canvas && item.canvas->renderMode != ui::RenderMode::WorldSpace)
      DrawItem(item, batch, float(height));
}

void UiRenderer::DrawWorld(const Engine& engine, Batch2D& batch, const ViewSetup& view) {
  const glm::mat4 viewProjection = view.projection * view.view;
  // Rows are y mirrored about 0 (height 0); the mirror in the matrix puts y up again.
  const glm::mat4 unmirror = glm::scale(glm::mat4(1), glm::vec3(1, -1, 1));
  const ui::Canvas* canvas = nullptr;
  for (const ui::DrawItem& item : ui::BuildDrawList(engine, view.eye)) {
    if (!item.canvas || item.canvas->renderMode != ui::RenderMode::WorldSpace) continue;
    if (item.canvas != canvas) {
      batch.End();
      batch.BeginWorld(viewProjection * item.canvasToWorld * unmirror);
      canvas = item.canvas;
    }
    DrawItem(item, batch, 0);
  }
  if (canvas) batch.End();
}

}  // namespace solvane
