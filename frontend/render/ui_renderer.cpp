#include "frontend/render/ui_renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "frontend/render/scene_renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/text/font.h"
#include "platform/ui/image_fill.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"

namespace solvane {

namespace {

// A glyph quad cut to `clip`, its atlas corners moved with its edges; false when nothing is left.
bool ClipQuad(const ui::Rect& clip, glm::vec2& min, glm::vec2& max, glm::vec2& uvMin, glm::vec2& uvMax) {
  const glm::vec2 lo = glm::max(min, clip.min), hi = glm::min(max, clip.max);
  if (lo.x >= hi.x || lo.y >= hi.y) return false;
  const glm::vec2 size = max - min;
  // u runs with x from the left edge; v runs down from the top edge.
  auto u = [&](float x) { return uvMin.x + (x - min.x) / size.x * (uvMax.x - uvMin.x); };
  auto v = [&](float y) { return uvMin.y + (max.y - y) / size.y * (uvMax.y - uvMin.y); };
  const glm::vec2 newMin{u(lo.x), v(hi.y)}, newMax{u(hi.x), v(lo.y)};
  uvMin = newMin;
  uvMax = newMax;
  min = lo;
  max = hi;
  return true;
}

// A triangle cut to `clip` (Sutherland-Hodgman on the four edges), as a fan of triangles.
std::vector<ui::FillVertex> ClipTriangle(const ui::FillVertex* tri, const ui::Rect& clip) {
  std::vector<ui::FillVertex> poly(tri, tri + 3), next;
  auto cut = [&](int axis, float bound, bool keepBelow) {
    next.clear();
    auto inside = [&](const ui::FillVertex& p) {
      return keepBelow ? p.position[axis] <= bound : p.position[axis] >= bound;
    };
    for (size_t i = 0; i < poly.size(); ++i) {
      const ui::FillVertex& a = poly[i];
      const ui::FillVertex& b = poly[(i + 1) % poly.size()];
      if (inside(a)) next.push_back(a);
      if (inside(a) != inside(b)) {
        const float t = (bound - a.position[axis]) / (b.position[axis] - a.position[axis]);
        next.push_back({a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t});
      }
    }
    poly.swap(next);
  };
  cut(0, clip.min.x, false);
  cut(0, clip.max.x, true);
  cut(1, clip.min.y, false);
  cut(1, clip.max.y, true);
  std::vector<ui::FillVertex> out;
  for (size_t i = 1; i + 1 < poly.size(); ++i) out.insert(out.end(), {poly[0], poly[i], poly[i + 1]});
  return out;
}

}  // namespace

UiRenderer::~UiRenderer() {
  for (auto& [font, entry] : atlases_)
    if (entry.second.texture) glDeleteTextures(1, &entry.second.texture);
}

GLuint UiRenderer::AtlasOf(const std::shared_ptr<ui::Font>& shared, Batch2D& batch) {
  ui::Font& font = *shared;
  auto& entry = atlases_[&font];
  entry.first = shared;
  Atlas& atlas = entry.second;
  // Glyphs are baked as text first needs them: upload again when the atlas grew.
  if (!atlas.texture || atlas.version != font.atlasVersion()) {
    if (atlas.texture) glDeleteTextures(1, &atlas.texture);
    atlas.texture =
        batch.UploadDistanceAtlas(ui::Font::kAtlasSize, ui::Font::kAtlasSize, font.atlasPixels().data());
    atlas.version = font.atlasVersion();
  }
  return atlas.texture;
}

void UiRenderer::DrawItem(const ui::DrawItem& item, Batch2D& batch, float h) {
  auto toRows = [&](glm::vec2 min, glm::vec2 max) {
    return PixelRect{min.x, h - max.y, max.x - min.x, max.y - min.y};
  };
  // A transition's tint and the CanvasGroups' fade apply to every quad of the graphic.
  const ui::Graphic& graphic = *item.graphic;
  const float groupAlpha = ui::GroupAlphaOf(graphic.node());
  if (groupAlpha <= 0) return;
  auto drawText = [&](const ui::TextLayout& layout, const std::string& fontName) {
    if (layout.quads.empty()) return;
    std::shared_ptr<ui::Font> font = ui::Font::Get(fontName);
    // Bold runs come from the bold face's own atlas. After Layout: the glyphs are baked by now.
    std::shared_ptr<ui::Font> faces[2] = {font, font->SharedBoldFace()};
    GLuint atlases[2] = {AtlasOf(faces[0], batch), 0};
    for (const ui::GlyphQuad& q : layout.quads) {
      // The quad grown by the field's margin, then cut by the clip.
      const ui::GlyphQuad g = ui::Grown(q);
      glm::vec2 min = g.min, max = g.max, uvMin = g.uvMin, uvMax = g.uvMax;
      if (item.clip && !ClipQuad(*item.clip, min, max, uvMin, uvMax)) continue;
      const int f = q.face && q.face != font.get() && q.face == faces[1].get() ? 1 : 0;
      if (f && !atlases[1]) atlases[1] = AtlasOf(faces[1], batch);
      batch.Glyph(toRows(min, max), ui::Tinted(q.color, graphic.tint, groupAlpha), atlases[f],
                  {uvMin.x, uvMin.y, uvMax.x, uvMax.y});
    }
  };
  if (auto* image = dynamic_cast<const ui::Image*>(item.graphic)) {
    std::vector<ui::FillVertex> shape = ui::FillTriangles(*image, item.rect);
    if (item.clip && !shape.empty()) {
      std::vector<ui::FillVertex> cut;
      for (size_t i = 0; i + 2 < shape.size(); i += 3) {
        const auto part = ClipTriangle(&shape[i], *item.clip);
        cut.insert(cut.end(), part.begin(), part.end());
      }
      shape = std::move(cut);
    }
    if (shape.empty()) return;
    const GLuint texture = image->sprite.empty() ? 0 : textures_.Get(image->sprite);
    // The texture cache uploads an image's rows bottom first, so v counts from
    // the image's bottom, as the fill's uv does.
    for (size_t i = 0; i + 2 < shape.size(); i += 3) {
      glm::vec2 p[3], uv[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = {shape[i + k].position.x, h - shape[i + k].position.y};
        uv[k] = shape[i + k].uv;
      }
      batch.Triangle(p, uv, ui::Tinted(image->color, graphic.tint, groupAlpha), texture);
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
  DrawFocus(batch, float(height));
}

void UiRenderer::DrawFocus(Batch2D& batch, float h) {
  // The one that ran this frame: no search of the scenes for it.
  const ui::EventSystem* events = ui::EventSystem::lastUpdated();
  const ui::Selectable* focus = events && events->focusShown() ? events->selected() : nullptr;
  if (!focus) return;
  // A ring just outside the control, light on the dark panels and dark on the light ones.
  const ui::Rect r = ui::ScreenRectOf(focus->node());
  constexpr float kGap = 3, kWidth = 3;
  const PixelRect outer{r.min.x - kGap - kWidth, h - r.max.y - kGap - kWidth, r.width() + 2 * (kGap + kWidth),
                        r.height() + 2 * (kGap + kWidth)};
  batch.Frame(outer, kWidth, Color{1, 0.84f, 0.31f, 1});
  const PixelRect inner{outer.x + kWidth, outer.y + kWidth, outer.w - 2 * kWidth, outer.h - 2 * kWidth};
  batch.Frame(inner, 1, Color{0.07f, 0.09f, 0.12f, 0.9f});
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
      batch.BeginWorld(viewProjection * item.canvasToWorld * unmirror, item.headLocked);
      canvas = item.canvas;
    }
    DrawItem(item, batch, 0);
  }
  if (canvas) batch.End();
}

}  // namespace solvane
