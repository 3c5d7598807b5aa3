#include "frontend/render/ui_renderer.h"

#include <algorithm>

#include "platform/ui/draw_list.h"
#include "platform/ui/font.h"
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

void UiRenderer::Draw(const Engine& engine, Batch2D& batch, int height) {
  const float h = float(height);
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
  for (const ui::DrawItem& item : ui::BuildDrawList(engine)) {
    if (!item.canvas || item.canvas->renderMode == ui::RenderMode::WorldSpace) continue;
    if (auto* image = dynamic_cast<const ui::Image*>(item.graphic)) {
      ui::Rect r = item.rect;
      glm::vec4 uv(0, 0, 1, 1);
      if (image->type == ui::ImageType::Filled) {
        // Radial fills are drawn as a horizontal fill: the fraction still reads.
        const float f = image->fillAmount();
        const bool vertical = image->fillMethod == ui::FillMethod::Vertical;
        if (vertical) {
          if (image->fillOrigin == 0)
            r.max.y = r.min.y + r.height() * f, uv.y = 1 - f;
          else
            r.min.y = r.max.y - r.height() * f, uv.w = f;
        } else {
          if (image->fillOrigin == 0)
            r.max.x = r.min.x + r.width() * f, uv.z = f;
          else
            r.min.x = r.max.x - r.width() * f, uv.x = 1 - f;
        }
        if (f <= 0) continue;
      }
      GLuint texture = image->sprite.empty() ? 0 : textures_.Get(image->sprite);
      // Texture rows run bottom to top in GL: flip v for a top-left origin.
      batch.Quad(toRows(r.min, r.max), image->color, texture, {uv.x, 1 - uv.y, uv.z, 1 - uv.w});
    } else if (auto* text = dynamic_cast<const ui::Text*>(item.graphic)) {
      drawText(text->Layout(), text->font);
    } else if (auto* label = dynamic_cast<const ui::RichLabel*>(item.graphic)) {
      drawText(label->Layout(), label->font);
    }
  }
}

}  // namespace solvane
