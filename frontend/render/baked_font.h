#pragma once
// A TrueType font baked into an 8-bit coverage atlas: Latin with the Polish
// letters, plus the few symbols the front end draws.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

struct GlyphQuad {
  // Pixel rectangle relative to the pen (y grows downwards) and atlas coordinates.
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;
};

class BakedFont {
 public:
  // Bakes at `pixelHeight`; false (with an error line) when the file cannot be used.
  bool Load(const std::string& path, float pixelHeight = 40);
  bool loaded() const { return !atlas_.empty(); }

  int atlasSize() const { return atlasSize_; }
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  float pixelHeight() const { return pixelHeight_; }
  float ascent() const { return ascent_; }
  float lineHeight() const { return lineHeight_; }

  // Calls `emit(GlyphQuad)` for each visible glyph of UTF-8 `text`, at
  // `scale` times the baked size, the first baseline at y = ascent * scale.
  template <class F>
  void Layout(std::string_view text, float scale, F&& emit) const {
    float x = 0, y = ascent_ * scale;
    size_t i = 0;
    while (i < text.size()) {
      uint32_t cp = NextCodepoint(text, i);
      if (cp == '\n') {
        x = 0;
        y += lineHeight_ * scale;
        continue;
      }
      GlyphQuad q;
      if (Glyph(cp, x, q, scale)) emit(q, y);
    }
  }
  // Width of the widest line and height of all lines, in pixels at `scale`.
  glm::vec2 Measure(std::string_view text, float scale) const;
  // Width of each line.
  std::vector<float> LineWidths(std::string_view text, float scale) const;

  static uint32_t NextCodepoint(std::string_view text, size_t& i);

 private:
  struct Baked {
    uint32_t first;
    std::vector<float> data;  // per glyph: x0 y0 x1 y1 xoff yoff advance xoff2 yoff2 (stb packed char)
  };
  // Advances `x`; false for glyphs with nothing to draw.
  bool Glyph(uint32_t codepoint, float& x, GlyphQuad& out, float scale) const;

  std::vector<uint8_t> atlas_;
  int atlasSize_ = 0;
  float pixelHeight_ = 0, ascent_ = 0, lineHeight_ = 0;
  std::vector<Baked> ranges_;
};

}  // namespace solvane
