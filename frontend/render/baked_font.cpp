/*
 * Bakes fixed ranges of a TrueType font into one atlas with stb_truetype, then places and measures
 * UTF-8 text from the stored glyph boxes. Load has to succeed before the metrics mean anything.
 * Drawing and measuring share NextCodepoint and Glyph, so both advance the pen alike.
 */
#include "frontend/render/baked_font.h"

#include <fstream>
#include <iterator>

// The implementation is private to this file so that other modules may carry their own.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/core/log.h"
#include "platform/core/stored_file.h"

namespace solvane {

namespace {

// A run of codepoints: {32, 95} covers 32 to 126 and {160, 224} covers 160 to 383.
struct Range {
  uint32_t first, count;
};
// Basic Latin, Latin-1, Latin Extended-A (Polish), the multiplication sign area, a ring and a gear.
constexpr Range kRanges[] = {{32, 95}, {160, 224}, {0x25CB, 1}, {0x25CF, 1}, {0x2699, 1}};

}  // namespace

// Decodes one codepoint and moves i on by at least one byte, so a loop over text ends even on
// malformed input, which yields 0xFFFD.
uint32_t BakedFont::NextCodepoint(std::string_view t, size_t& i) {
  // Past the end reads as 0, which is no continuation byte, so a sequence cut short ends as
  // 0xFFFD.
  auto byte = [&](size_t k) { return k < t.size() ? uint32_t(uint8_t(t[k])) : 0u; };
  uint32_t c = byte(i);
  if (c < 0x80) return ++i, c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0) return ++i, 0xFFFD;
  // Keeps the lead byte's payload bits: C5 82 gives 5, then 5 << 6 | 2 = 0x142.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint32_t b = byte(i + size_t(k));
    // Skips just the bytes accepted so far; the offending one is decoded afresh, so a newline
    // after a broken sequence still breaks the line.
    if ((b & 0xC0) != 0x80) return i += size_t(k), 0xFFFD;
    cp = cp << 6 | (b & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

bool BakedFont::Load(const std::string& path, float pixelHeight) {
  // Through the bounded reader: a FIFO or a device at the font's name is refused, not waited on.
  const StoredFileRead read = ReadStoredFile(path);
  std::vector<unsigned char> ttf(read.bytes.begin(), read.bytes.end());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    Log::Error("BakedFont: cannot read '{}'", path);
    return false;
  }
  pixelHeight_ = pixelHeight;
  const float s = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = float(asc) * s;
  // desc is negative below the baseline, so subtracting it adds the depth.
  lineHeight_ = float(asc - desc + gap) * s;

  atlasSize_ = 1024;
  atlas_.assign(size_t(atlasSize_) * size_t(atlasSize_), 0);
  stbtt_pack_context pack{};
  stbtt_PackBegin(&pack, atlas_.data(), atlasSize_, atlasSize_, 0, 1, nullptr);
  // Glyphs are stored at twice the size each way for smoother placing, while their offsets stay in
  // pixels. It has to precede the packing of the ranges.
  stbtt_PackSetOversampling(&pack, 2, 2);
  ranges_.clear();
  for (const Range& r : kRanges) {
    std::vector<stbtt_packedchar> chars(r.count);
    stbtt_PackFontRange(&pack, ttf.data(), 0, pixelHeight, int(r.first), int(r.count), chars.data());
    Baked b{r.first, {}};
    for (const stbtt_packedchar& c : chars)
      b.data.insert(b.data.end(), {float(c.x0), float(c.y0), float(c.x1), float(c.y1), c.xoff, c.yoff,
                                   c.xadvance, c.xoff2, c.yoff2});
    ranges_.push_back(std::move(b));
  }
  stbtt_PackEnd(&pack);
  return true;
}

bool BakedFont::Glyph(uint32_t cp, float& x, GlyphQuad& q, float scale) const {
  for (const Baked& r : ranges_) {
    if (cp < r.first || cp >= r.first + r.data.size() / 9) continue;
    // Nine floats per glyph: 'A' (65) in the range from 32 is glyph 33, at offset 297.
    const float* d = &r.data[size_t(cp - r.first) * 9];
    const float inv = 1.0f / float(atlasSize_);
    q = {x + d[4] * scale, d[5] * scale, x + d[7] * scale, d[8] * scale,
         d[0] * inv,       d[1] * inv,   d[2] * inv,       d[3] * inv};
    x += d[6] * scale;
    return cp != ' ';
  }
  x += pixelHeight_ * 0.5f * scale;  // unknown glyphs keep their room
  return false;
}

std::vector<float> BakedFont::LineWidths(std::string_view text, float scale) const {
  // Starts with one line, so empty text measures one line high and a trailing newline adds an
  // empty one.
  std::vector<float> widths{0};
  size_t i = 0;
  float x = 0;
  while (i < text.size()) {
    uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      widths.back() = x;
      widths.push_back(0);
      x = 0;
      continue;
    }
    GlyphQuad q;
    // The result is ignored because spaces and unknown glyphs take up width too.
    Glyph(cp, x, q, scale);
    widths.back() = x;
  }
  return widths;
}

glm::vec2 BakedFont::Measure(std::string_view text, float scale) const {
  std::vector<float> w = LineWidths(text, scale);
  float widest = 0;
  for (float v : w) widest = std::max(widest, v);
  return {widest, lineHeight_ * scale * float(w.size())};
}

}  // namespace solvane
