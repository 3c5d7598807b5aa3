/*
 * Loads TrueType fonts, measures and bakes their glyphs, and breaks styled text into lines of
 * placed quads. Metrics are kept per pixel of size, so one cached value serves all sizes by a
 * multiplication. LayoutText flattens the runs into items, cuts these into line ranges, measures
 * the ranges, then places the quads. Its last pass calls Glyph, which may write new glyphs into a
 * face's atlas, so a renderer should compare atlasVersion() after layout, not before.
 */
#include "platform/text/font.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

// Static linkage keeps this copy of stb_truetype private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/core/log.h"
#include "platform/core/stored_file.h"
#include "platform/text/named_enum.h"

namespace solvane {

namespace {
// The index is the enum value, so the order must match TextAnchor: "MiddleRight" is 5. LayoutText
// also takes the row and column from that value.
constexpr std::array<std::string_view, 9> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
}  // namespace

bool FieldCodec<ui::TextAnchor>::Read(const Json& j, ui::TextAnchor& out, FieldContext& ctx) {
  return ui::ReadNamedEnum(j, out, ctx, kAnchors);
}
Json FieldCodec<ui::TextAnchor>::Write(const ui::TextAnchor& v) { return ui::WriteNamedEnum(v, kAnchors); }

}  // namespace solvane

namespace solvane::ui {

// stb_truetype keeps a pointer to the font's bytes instead of copying them, so file_ must stay
// unchanged for as long as this is used.
struct Font::Info {
  stbtt_fontinfo font;
};

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemFontDir = "/usr/share/fonts";
constexpr const char* kBuiltinFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An empty name counts as the built-in font too; Get folds the three spellings into one cache
// entry.
bool IsBuiltinName(std::string_view name) { return name.empty() || name == "Arial.ttf" || name == "Arial"; }

// Every .ttf under the system font folder, in a stable order.
std::vector<std::string> SystemFonts() {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads turn a missing or unreadable folder into an empty or shorter list
  // instead of an exception.
  if (!fs::is_directory(kSystemFontDir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(kSystemFontDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ttf") out.push_back(it->path().string());
  }
  // Directory order is unspecified; without the sort, LoadBuiltin could pick a different fallback
  // font on another machine.
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<Font> LoadBuiltin() {
  if (auto f = Font::FromFile(kBuiltinFile)) return f;
  for (const auto& path : SystemFonts())
    if (auto f = Font::FromFile(path)) return f;
  Log::Warning("No TrueType font found under {}; text is measured with a fixed-width metric", kSystemFontDir);
  return Font::FixedMetric();
}

// Needs i < s.size(). It consumes at least one byte even on bad input, which is what lets
// DecodeUtf8's loop end.
uint32_t DecodeOne(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  // Counts the continuation bytes to expect. Stray continuation bytes, C0, C1 and F8 upwards
  // cannot start a character and give -1.
  int extra = b0 >= 0xF0 && b0 < 0xF8 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F,
  // leaving 2; the next bytes make it 0x82, then 0x20AC.
  uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it starts the next character: E2 41 gives U+FFFD and
    // then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Smallest code point for each length. Overlong forms such as E0 80 80 fall below it and are
  // refused, as are surrogates and values past U+10FFFF.
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(DecodeOne(text, i));
  return out;
}

// Defined here because destroying the unique_ptr to Info needs the complete type, which the header
// does not have.
Font::~Font() = default;

std::shared_ptr<Font> Font::Get(std::string_view name) {
  static std::mutex mutex;
  // These pointers keep named fonts alive until the process ends, so the raw face pointers in
  // glyph quads stay valid after layout.
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> cache;
  std::lock_guard lock(mutex);
  const std::string key = IsBuiltinName(name) ? std::string("Arial.ttf") : std::string(name);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Font> font;
  if (key != "Arial.ttf") {
    std::error_code ec;
    if (fs::is_regular_file(key, ec)) font = FromFile(key);
    if (!font) {
      // A name that is no readable path is searched by its file name alone, case included:
      // "fonts/Foo.ttf" matches any system "Foo.ttf".
      const std::string file = fs::path(key).filename().string();
      for (const auto& path : SystemFonts())
        if (fs::path(path).filename() == file && (font = FromFile(path))) break;
    }
    if (!font) {
      Log::Warning("Font '{}' not found; using the built-in font", key);
      font = Get("Arial.ttf");
    }
  } else {
    font = LoadBuiltin();
  }
  // The bold face comes with its font: memory is taken once at the start, not
  // whenever bold text first shows.
  font->SharedBoldFace();
  cache[key] = font;
  return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
  // Only a regular file, and of a size a font has: a FIFO or a device here must not hold the game.
  const StoredFileRead read = ReadStoredFile(path, 64 << 20);
  if (read.state != StoredFileRead::State::Read) {
    if (read.state == StoredFileRead::State::Unreadable) Log::Warning("Font '{}': {}", path, read.error);
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  // The bytes must be in their final place before stbtt_InitFont, which remembers their address.
  f->file_.assign(read.bytes.begin(), read.bytes.end());
  f->info_ = std::make_unique<Info>();
  // Index 0 takes the first font of a collection. An empty file skips the call, which would read a
  // header that is not there.
  const int offset = f->file_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->file_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->file_.data(), offset)) {
    Log::Warning("'{}' is not a usable TrueType font", path);
    return nullptr;
  }
  f->path_ = path;
  // Weak on purpose: a shared pointer to itself would keep the font from ever being freed.
  f->self_ = f;
  // The scale is one over the font's units per em. With 2048 units, an ascent of 1901 becomes
  // about 0.93 per pixel of size.
  f->unitsScale_ = stbtt_ScaleForMappingEmToPixels(&f->info_->font, 1.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
  f->ascent_ = float(ascent) * f->unitsScale_;
  // The font table gives the descent as a negative number; it is stored positive so that
  // LineHeight can add it.
  f->descent_ = float(-descent) * f->unitsScale_;
  f->lineGap_ = float(gap) * f->unitsScale_;
  // Zero in a distance field means far outside the outline, so unused texels draw nothing.
  f->atlas_.assign(size_t(kAtlasSize) * kAtlasSize, 0);
  return f;
}

// Leaves info_ null, which is the sign the metric methods and Glyph test for, and keeps the
// header's default ascent and descent.
std::shared_ptr<Font> Font::FixedMetric() {
  std::shared_ptr<Font> f(new Font());
  f->self_ = f;
  f->atlas_.assign(size_t(kAtlasSize) * kAtlasSize, 0);
  return f;
}

namespace {

// "DejaVuSans.ttf" -> "DejaVuSans-Bold.ttf", "arial.ttf" -> "arialbd.ttf"; a bold file has none.
std::vector<std::string> BoldFileNames(const fs::path& file) {
  const std::string stem = file.stem().string(), ext = file.extension().string();
  std::string lower = stem;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // The test ignores case and looks anywhere in the stem, so "Foo-BoldOblique" also counts as bold
  // already.
  if (lower.find("bold") != std::string::npos || lower.ends_with("bd")) return {};
  return {stem + "-Bold" + ext, stem + "bd" + ext, stem + "-bold" + ext};
}

}  // namespace

std::shared_ptr<Font> Font::SharedBoldFace() {
  if (!boldLooked_) {
    // Set before the search, so a font without a bold file does not go back to the disk on later
    // calls.
    boldLooked_ = true;
    if (info_ && !path_.empty()) {
      const fs::path file(path_);
      for (const std::string& name : BoldFileNames(file)) {
        std::error_code ec;
        const fs::path candidate = file.parent_path() / name;
        if (!fs::is_regular_file(candidate, ec)) continue;
        if ((bold_ = FromFile(candidate.string()))) break;
      }
    }
  }
  // The fallback is worked out on return and not stored in bold_, since a font that owned itself
  // would not be freed.
  return bold_ ? bold_ : self_.lock();
}

Font& Font::BoldFace() {
  std::shared_ptr<Font> f = SharedBoldFace();
  // The reference outlives the local pointer because bold_, or this font's own owner, still holds
  // the face.
  return f ? *f : *this;
}

float Font::Ascent(float px) const { return ascent_ * px; }
float Font::Descent(float px) const { return descent_ * px; }
float Font::LineHeight(float px) const { return (ascent_ + descent_ + lineGap_) * px; }

float Font::Advance(uint32_t codepoint, float px) const {
  // The fixed metric gives all characters the same width: 6 pixels at size 10.
  if (!info_) return 0.6f * px;
  auto it = advances_.find(codepoint);
  if (it == advances_.end()) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_->font, int(codepoint), &advance, &bearing);
    it = advances_.emplace(codepoint, float(advance) * unitsScale_).first;
  }
  return it->second * px;
}

float Font::Kerning(uint32_t left, uint32_t right, float px) const {
  if (!info_) return 0;
  // The left character fills the high half, so "AV" and "VA" have separate entries.
  const uint64_t key = (uint64_t(left) << 32) | right;
  auto it = kerning_.find(key);
  if (it == kerning_.end())
    it = kerning_
             .emplace(key,
                      float(stbtt_GetCodepointKernAdvance(&info_->font, int(left), int(right))) * unitsScale_)
             .first;
  return it->second * px;
}

// Every outcome is stored, blanks and failures included, so a glyph is tried once. The reference
// stays valid as more glyphs are added, because an unordered_map does not move its elements.
const AtlasGlyph& Font::Glyph(uint32_t codepoint) {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  AtlasGlyph g;
  if (!info_) {
    g.boxMin = glm::vec2(0.05f, 0) * kBakeSize;
    g.boxMax = glm::vec2(0.55f, 0.7f) * kBakeSize;
    return glyphs_[codepoint] = g;
  }
  const float scale = unitsScale_ * kBakeSize;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&info_->font, int(codepoint), scale, scale, &x0, &y0, &x1, &y1);
  // stb_truetype counts y downwards, so the signs flip and top and bottom swap: y0 = -35, y1 = 0
  // gives a box from 0 up to 35.
  g.boxMin = {float(x0), float(-y1)};
  g.boxMax = {float(x1), float(-y0)};
  if (x1 <= x0 || y1 <= y0) return glyphs_[codepoint] = g;
  constexpr int pad = DistanceField::kPad;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* field =
      stbtt_GetCodepointSDF(&info_->font, scale, int(codepoint), pad, DistanceField::kOnEdge,
                            DistanceField::kPerPixel, &w, &h, &xoff, &yoff);
  if (!field) return glyphs_[codepoint] = g;
  // Glyphs are packed left to right on shelves, one texel apart. When a row is full, the next
  // starts below the tallest glyph of this one.
  if (shelfX_ + w + 1 > kAtlasSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) {
    // The glyph keeps its box (layout stays right) but draws nothing.
    if (!atlasFullReported_) Log::Warning("Font atlas of '{}' is full", path_);
    atlasFullReported_ = true;
  } else {
    for (int row = 0; row < h; ++row)
      std::copy_n(field + size_t(row) * size_t(w), w,
                  &atlas_[size_t(shelfY_ + row) * kAtlasSize + size_t(shelfX_)]);
    // The box inside the field: the field is the box plus its margin, where stb_truetype put it.
    const float n = float(kAtlasSize);
    // The offset skips the margin: the field starts kPad before the box, so x0 - xoff is 6 and a
    // glyph placed at shelf x 1 has its box at 7.
    const float bx = float(shelfX_ + (x0 - xoff)), by = float(shelfY_ + (y0 - yoff));
    g.uvMin = {bx / n, by / n};
    g.uvMax = {(bx + float(x1 - x0)) / n, (by + float(y1 - y0)) / n};
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    // Raised only when pixels have changed; glyphs without a bitmap cause no new upload.
    ++atlasVersion_;
  }
  stbtt_FreeSDF(field, nullptr);
  return glyphs_[codepoint] = g;
}

namespace {

// One code point of the flattened text. Newlines are items too, with no advance, so that an empty
// line can find its size.
struct Item {
  uint32_t cp;
  int run;
  Font* face;
  float px;
  float advance;
  float kern;  // against the previous glyph of the same run; dropped at a line start
};

bool IsBlank(uint32_t cp) { return cp == ' ' || cp == '\t'; }

}  // namespace

GlyphQuad Grown(const GlyphQuad& q) {
  GlyphQuad out = q;
  // The box's width in atlas texels. It is zero for a glyph that has no place in the atlas, and
  // dividing by it below would fail.
  const float texels = (q.uvMax.x - q.uvMin.x) * float(Font::kAtlasSize);
  if (texels <= 0) return out;
  // A box 24 texels wide drawn 12 pixels wide grows by 6 * 12 / 24 = 3 pixels on each side. Glyphs
  // scale evenly, so the same margin serves both axes.
  const float px = float(DistanceField::kPad) * (q.max.x - q.min.x) / texels;  // quad pixels per margin
  const float uv = float(DistanceField::kPad) / float(Font::kAtlasSize);
  out.min -= glm::vec2(px);
  out.max += glm::vec2(px);
  out.uvMin -= glm::vec2(uv);
  out.uvMax += glm::vec2(uv);
  return out;
}

TextLayout LayoutText(Font& font, const std::vector<TextRun>& runs, const LayoutSettings& settings) {
  std::vector<Item> items;
  for (int r = 0; r < int(runs.size()); ++r) {
    // A negative, infinite or NaN size becomes 0 and cannot spread into the widths and positions.
    const float px = std::isfinite(runs[r].size) ? std::max(0.0f, runs[r].size) : 0.0f;
    Font& face = runs[r].bold ? font.BoldFace() : font;
    uint32_t prev = 0;
    for (uint32_t cp : DecodeUtf8(runs[r].text)) {
      // Dropping the carriage return makes "\r\n" a single line break.
      if (cp == '\r') continue;
      if (cp == '\t') cp = ' ';
      Item it{cp, r, &face, px, 0, 0};
      if (cp != '\n') {
        it.advance = face.Advance(cp, px);
        // prev starts at 0 in each run and after a newline, so no kerning is applied across those
        // borders.
        it.kern = prev ? face.Kerning(prev, cp, px) : 0;
        prev = cp;
      } else {
        prev = 0;
      }
      items.push_back(it);
    }
  }

  // Greedy line breaking: at the last blank that fits, or inside a word longer than the line.
  struct Range {
    int begin, end;
  };
  std::vector<Range> ranges;
  const float width = settings.rect.width();
  const bool wrap = settings.wrap && width > 0;
  int start = 0, lastBlank = -1;
  float x = 0;
  // start is captured by reference: once it moves, the item that now opens the line loses its
  // kerning.
  auto advanceOf = [&](int i) { return items[i].advance + (i == start ? 0 : items[i].kern); };
  for (int i = 0; i < int(items.size()); ++i) {
    const Item& it = items[i];
    if (it.cp == '\n') {
      // The newline itself belongs to neither line.
      ranges.push_back({start, i});
      start = i + 1;
      lastBlank = -1;
      x = 0;
      continue;
    }
    // Blanks may hang over the edge, and i > start leaves at least one character on a line however
    // narrow it is. With width 20 and advances of 10, "ab cd" breaks at "c" into [0,2) and [3,5),
    // leaving out the blank.
    if (wrap && !IsBlank(it.cp) && i > start && x + advanceOf(i) > width + 1e-3f) {
      if (lastBlank >= start) {
        ranges.push_back({start, lastBlank});
        start = lastBlank + 1;
      } else {
        ranges.push_back({start, i});
        start = i;
      }
      lastBlank = -1;
      x = 0;
      // Measures again the part of the word already passed, which now opens the new line.
      for (int k = start; k < i; ++k) {
        x += advanceOf(k);
        if (IsBlank(items[k].cp)) lastBlank = k;
      }
    }
    if (IsBlank(it.cp)) lastBlank = i;
    x += advanceOf(i);
  }
  // Text ending in a newline gets an empty last line: "a\n" gives [0,1) and [2,2). Empty text
  // gives no line.
  if (!items.empty()) ranges.push_back({start, int(items.size())});

  TextLayout out;
  const float fallbackPx = runs.empty() ? 0.0f : std::max(0.0f, runs.front().size);
  float total = 0;
  for (const Range& r : ranges) {
    TextLine line;
    float ascent = 0, height = 0, lineWidth = 0, blanks = 0;
    bool any = false;
    for (int i = r.begin; i < r.end; ++i) {
      const Item& it = items[i];
      ascent = std::max(ascent, it.face->Ascent(it.px));
      height = std::max(height, it.face->LineHeight(it.px));
      any = true;
      const float a = it.advance + (i == r.begin ? 0 : it.kern);
      // Blanks wait here and count only once a visible character follows, so trailing ones do not
      // shift centred or right-aligned text.
      if (IsBlank(it.cp)) {
        blanks += a;
      } else {
        lineWidth += blanks + a;
        blanks = 0;
      }
    }
    if (!any) {
      // An empty line takes the size of the item before it, such as the newline that ended the
      // line above, or the first run's size at the very start.
      const float px = r.begin > 0 && r.begin <= int(items.size()) ? items[r.begin - 1].px : fallbackPx;
      ascent = font.Ascent(px);
      height = font.LineHeight(px);
    }
    line.width = lineWidth;
    // Spacing scales the line's height but not its ascent, so the extra room falls below the text.
    line.height = height * settings.lineSpacing;
    line.baseline = ascent;  // relative to the line's top for now
    out.lines.push_back(line);
    total += line.height;
  }

  const Rect& rect = settings.rect;
  const int a = int(settings.alignment);
  // MiddleRight is 5, which gives column 2 and row 1.
  const int column = a % 3, row = a / 3;
  // y points up, so this is the upper edge of the whole block: centred on 50 with a total of 40,
  // it starts at 70.
  float top = row == 0 ? rect.max.y : row == 1 ? rect.center().y + total / 2 : rect.min.y + total;
  // The sides start swapped so that the first line's min and max pull them to its real extent.
  out.bounds.min = {rect.max.x, top - total};
  out.bounds.max = {rect.min.x, top};
  for (size_t l = 0; l < ranges.size(); ++l) {
    TextLine& line = out.lines[l];
    const float baseline = top - line.baseline;
    line.baseline = baseline;
    float pen = column == 0   ? rect.min.x
                : column == 1 ? rect.min.x + (rect.width() - line.width) / 2
                              : rect.max.x - line.width;
    out.bounds.min.x = std::min(out.bounds.min.x, pen);
    out.bounds.max.x = std::max(out.bounds.max.x, pen + line.width);
    line.firstQuad = int(out.quads.size());
    for (int i = ranges[l].begin; i < ranges[l].end; ++i) {
      const Item& it = items[i];
      // Must add the same kerning as the measuring above, or the glyphs would not end at
      // line.width.
      if (i != ranges[l].begin) pen += it.kern;
      if (!IsBlank(it.cp)) {
        const AtlasGlyph& g = it.face->Glyph(it.cp);
        // Glyph boxes are in bake pixels: at size 12 the factor is 12 / 48 = 0.25.
        const float f = it.px / Font::kBakeSize;
        if (g.boxMax.x > g.boxMin.x && g.boxMax.y > g.boxMin.y) {
          const TextRun& run = runs[it.run];
          GlyphQuad q;
          q.min = {pen + g.boxMin.x * f, baseline + g.boxMin.y * f};
          q.max = {pen + g.boxMax.x * f, baseline + g.boxMax.y * f};
          q.uvMin = g.uvMin;
          q.uvMax = g.uvMax;
          q.color = run.color;
          q.codepoint = it.cp;
          q.line = int(l);
          q.bold = run.bold;
          q.italic = run.italic;
          q.face = it.face;
          out.quads.push_back(q);
        }
      }
      pen += it.advance;
    }
    line.quadCount = int(out.quads.size()) - line.firstQuad;
    top -= line.height;
  }
  // Without lines the swapped sides were never corrected, so the bounds become a point at the
  // rectangle's centre.
  if (ranges.empty()) out.bounds = Rect{rect.center(), rect.center()};
  return out;
}

}  // namespace solvane::ui
