#pragma once
// Fonts, text measurement and layout. A font is a TrueType file read with
// stb_truetype; its glyphs are baked on first use into one 8-bit atlas that a
// renderer uploads (re-upload when atlasVersion() changes). The atlas holds
// signed distance fields, not coverage: a texel is the distance to the
// glyph's outline, so one bake draws sharp edges at any size, distance and
// angle (see DistanceField). Layout turns runs
// of text into positioned glyph quads inside a rectangle: word wrap,
// explicit line breaks and alignment. It needs no window, so headless layout
// and hit rectangles match the drawn ones exactly.
//
// The built-in name "Arial.ttf" maps to DejaVu Sans; without it, to any
// TrueType file under the system font folder; without any, to a fixed-width
// metric (one warning line). Bold text is laid out and drawn with the font's
// bold face (its own file and atlas, see BoldFace). Main thread: fonts cache
// their metrics.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/reflection.h"
#include "platform/text/rect.h"

namespace solvane::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// How a glyph's distance field is stored: the texel value on the outline and
// how many bake pixels the values span. Every glyph of every atlas keeps a
// margin of kPad texels of field around its box, so a renderer grows each
// quad by that margin (Grown) to keep the edge's anti-aliased fringe.
struct DistanceField {
  static constexpr int kPad = 6;                            // bake pixels of field around the box
  static constexpr uint8_t kOnEdge = 128;                   // texel value on the outline
  static constexpr float kPerPixel = 128.0f / float(kPad);  // value change per bake pixel
};

// One glyph of a baked atlas: where it sits in the atlas and its box relative
// to the pen on the baseline, in pixels at Font::kBakeSize, y up.
struct AtlasGlyph {
  glm::vec2 uvMin{0};  // atlas position of the box's top-left corner, 0..1 (the field's margin lies outside)
  glm::vec2 uvMax{0};  // bottom-right corner
  glm::vec2 boxMin{0};
  glm::vec2 boxMax{0};
};

class Font {
 public:
  static constexpr float kBakeSize = 48;
  static constexpr int kAtlasSize = 1024;

  // Fonts by name, loaded once per process; never null.
  static std::shared_ptr<Font> Get(std::string_view name);
  // Loads a font file directly; null if it cannot be read or parsed.
  static std::shared_ptr<Font> FromFile(const std::string& path);
  // The fixed-width metric used when no font file is available.
  static std::shared_ptr<Font> FixedMetric();

  ~Font();
  Font(const Font&) = delete;

  const std::string& path() const { return path_; }  // empty for the fixed metric
  bool hasOutlines() const { return info_ != nullptr; }

  // The bold face of this font: the file beside it named "<name>-Bold.ttf"
  // (or "<name>bd.ttf"), loaded once; this font itself when there is none,
  // when it is a bold face already, or for the fixed metric.
  Font& BoldFace();
  std::shared_ptr<Font> SharedBoldFace();

  float Ascent(float px) const;   // above the baseline, positive
  float Descent(float px) const;  // below the baseline, positive
  float LineHeight(float px) const;
  float Advance(uint32_t codepoint, float px) const;
  float Kerning(uint32_t left, uint32_t right, float px) const;

  // Bakes the glyph into the atlas on first use.
  const AtlasGlyph& Glyph(uint32_t codepoint);
  const std::vector<uint8_t>& atlasPixels() const {
    return atlas_;
  }  // kAtlasSize², one byte each, top row first
  uint64_t atlasVersion() const { return atlasVersion_; }

 private:
  Font() = default;
  struct Info;
  std::string path_;
  std::weak_ptr<Font> self_;
  std::shared_ptr<Font> bold_;  // set once looked up; may be this font's own shared pointer
  bool boldLooked_ = false;
  std::vector<unsigned char> file_;
  std::unique_ptr<Info> info_;
  float unitsScale_ = 0;                                // font units to pixels per pixel of size
  float ascent_ = 0.8f, descent_ = 0.2f, lineGap_ = 0;  // per pixel of size
  std::unordered_map<uint32_t, AtlasGlyph> glyphs_;
  // Per pixel of size; the font tables are slow to search.
  mutable std::unordered_map<uint32_t, float> advances_;
  mutable std::unordered_map<uint64_t, float> kerning_;
  std::vector<uint8_t> atlas_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool atlasFullReported_ = false;
  uint64_t atlasVersion_ = 0;
};

// A piece of text with one look.
struct TextRun {
  std::string text;  // UTF-8
  Color color = Color::White();
  float size = 14;  // pixels
  bool bold = false;
  bool italic = false;
};

struct GlyphQuad {
  glm::vec2 min{0};  // screen pixels, y up
  glm::vec2 max{0};
  glm::vec2 uvMin{0};  // at the quad's top-left corner (min.x, max.y)
  glm::vec2 uvMax{0};  // at its bottom-right corner (max.x, min.y)
  Color color;
  uint32_t codepoint = 0;
  int line = 0;
  bool bold = false;
  bool italic = false;
  Font* face = nullptr;  // whose atlas holds the glyph: the laid-out font or its bold face
};

struct TextLine {
  float width = 0;  // without trailing blanks
  float baseline = 0;
  float height = 0;
  int firstQuad = 0;
  int quadCount = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
  Rect bounds;  // the lines' box after alignment
};

struct LayoutSettings {
  Rect rect;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1;
};

// A glyph quad grown by the distance field's margin, in the quad's own
// pixels and atlas coordinates (the atlas is Font::kAtlasSize square).
GlyphQuad Grown(const GlyphQuad& q);

// UTF-8 to code points; a broken sequence becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

TextLayout LayoutText(Font& font, const std::vector<TextRun>& runs, const LayoutSettings& settings);

}  // namespace solvane::ui

namespace solvane {

template <>
struct FieldCodec<ui::TextAnchor> : NoRemap {
  static bool Read(const Json& j, ui::TextAnchor& out, FieldContext& ctx);
  static Json Write(const ui::TextAnchor& v);
};

}  // namespace solvane
