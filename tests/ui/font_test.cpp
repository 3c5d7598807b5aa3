#include "platform/text/font.h"

#include <gtest/gtest.h>

namespace solvane::test {

using ui::Font;
using ui::LayoutSettings;
using ui::Rect;
using ui::TextAnchor;
using ui::TextRun;

namespace {

TextRun MakeRun(std::string text, float size = 20) {
  TextRun r;
  r.text = std::move(text);
  r.size = size;
  return r;
}

// The text of each laid-out line, rebuilt from its quads' code points.
std::vector<std::string> LineTexts(const ui::TextLayout& layout) {
  std::vector<std::string> out;
  for (const auto& line : layout.lines) {
    std::string s;
    for (int i = line.firstQuad; i < line.firstQuad + line.quadCount; ++i)
      s += char(layout.quads[i].codepoint);
    out.push_back(s);
  }
  return out;
}

}  // namespace

// Both the real font and the fixed-width fallback must lay out the same way.
class TextLayoutTest : public ::testing::TestWithParam<bool> {
 protected:
  std::shared_ptr<Font> font = GetParam() ? Font::Get("Arial.ttf") : Font::FixedMetric();
};

TEST_P(TextLayoutTest, WrapsAtBlanksInsideTheRectangleAndBreaksOverlongWords) {
  const float word = font->Advance('w', 20) * 4;  // "wwww"
  const float space = font->Advance(' ', 20);
  LayoutSettings s;
  s.rect = Rect{{0, 0}, {word * 2 + space + 1, 200}};  // two words per line
  auto layout = ui::LayoutText(*font, {MakeRun("wwww wwww wwww\nww")}, s);
  EXPECT_EQ(LineTexts(layout), (std::vector<std::string>{"wwwwwwww", "wwww", "ww"}));
  for (const auto& line : layout.lines) EXPECT_LE(line.width, s.rect.width());
  EXPECT_FLOAT_EQ(layout.lines[0].width, word * 2 + space) << "the break drops the blank";

  s.rect.max.x = word / 2 + 1;  // narrower than one word: the word is split
  layout = ui::LayoutText(*font, {MakeRun("wwww")}, s);
  EXPECT_EQ(LineTexts(layout), (std::vector<std::string>{"ww", "ww"}));

  s.wrap = false;
  layout = ui::LayoutText(*font, {MakeRun("wwww wwww")}, s);
  EXPECT_EQ(layout.lines.size(), 1u);
}

TEST_P(TextLayoutTest, AlignsEachLineAndTheBlockInTheRectangle) {
  const Rect rect{{100, 100}, {500, 300}};
  const std::vector<TextRun> runs = {MakeRun("Hi there\nlonger second line")};
  const float lineHeight = font->LineHeight(20);
  for (int a = 0; a < 9; ++a) {
    LayoutSettings s;
    s.rect = rect;
    s.alignment = TextAnchor(a);
    const auto layout = ui::LayoutText(*font, runs, s);
    ASSERT_EQ(layout.lines.size(), 2u) << a;
    for (const auto& line : layout.lines) {
      const auto& first = layout.quads[line.firstQuad];
      const float left = first.min.x - font->Glyph(first.codepoint).boxMin.x * 20 / Font::kBakeSize;
      const float right = left + line.width;
      switch (a % 3) {
        case 0:
          EXPECT_NEAR(left, rect.min.x, 1e-3f) << a;
          break;
        case 1:
          EXPECT_NEAR((left + right) / 2, rect.center().x, 1e-3f) << a;
          break;
        case 2:
          EXPECT_NEAR(right, rect.max.x, 1e-3f) << a;
          break;
      }
    }
    const float top = layout.lines[0].baseline + font->Ascent(20);
    const float bottom = top - 2 * lineHeight;
    switch (a / 3) {
      case 0:
        EXPECT_NEAR(top, rect.max.y, 1e-3f) << a;
        break;
      case 1:
        EXPECT_NEAR((top + bottom) / 2, rect.center().y, 1e-3f) << a;
        break;
      case 2:
        EXPECT_NEAR(bottom, rect.min.y, 1e-3f) << a;
        break;
    }
    EXPECT_NEAR(layout.lines[1].baseline, layout.lines[0].baseline - lineHeight, 1e-3f);
  }
}

TEST_P(TextLayoutTest, RunsKeepTheirLookAndTheTallestRunSetsTheLine) {
  TextRun big = MakeRun("Big", 40);
  big.color = Color::Red();
  LayoutSettings s;
  s.rect = Rect{{0, 0}, {1000, 200}};
  const auto layout = ui::LayoutText(*font, {MakeRun("small "), big}, s);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_FLOAT_EQ(layout.lines[0].height, font->LineHeight(40));
  EXPECT_EQ(layout.quads.back().color, Color::Red());
  EXPECT_EQ(layout.quads.front().color, Color::White());
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextLayoutTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TrueType" : "FixedMetric"; });

TEST(FontAtlas, BakesGlyphsOnceWithCoordinatesInsideTheAtlas) {
  auto font = Font::Get("Arial.ttf");
  EXPECT_EQ(font, Font::Get("Arial.ttf")) << "loaded once";
  if (!font->hasOutlines()) GTEST_SKIP() << "no TrueType font on this system";
  const uint64_t before = font->atlasVersion();
  const ui::AtlasGlyph a = font->Glyph(0x0119);  // ę
  EXPECT_GT(font->atlasVersion(), before);
  const uint64_t baked = font->atlasVersion();
  font->Glyph(0x0119);
  EXPECT_EQ(font->atlasVersion(), baked);
  EXPECT_GT(a.uvMax.x, a.uvMin.x);
  EXPECT_GT(a.uvMax.y, a.uvMin.y);
  EXPECT_LE(a.uvMax.x, 1.0f);
  EXPECT_LT(a.boxMin.y, 0) << "ę reaches below the baseline";
  EXPECT_GT(a.boxMax.y, 0);
}

// Bold runs are set in the bold face: its own glyphs, atlas and wider
// advances, so a bold word looks bold rather than the regular one repeated.
TEST(FontBoldFace, BoldRunsUseTheBoldFaceAndItsMetrics) {
  auto font = Font::Get("Arial.ttf");
  if (!font->hasOutlines()) GTEST_SKIP() << "no TrueType font on this system";
  Font& bold = font->BoldFace();
  if (&bold == font.get()) GTEST_SKIP() << "no bold face beside " << font->path();
  EXPECT_NE(bold.path(), font->path());
  EXPECT_EQ(&bold.BoldFace(), &bold) << "a bold face is its own bold face";
  EXPECT_EQ(&font->BoldFace(), &bold) << "looked up once";

  TextRun plain = MakeRun("Solvane ", 20);
  TextRun strong = MakeRun("Solvane", 20);
  strong.bold = true;
  LayoutSettings s;
  s.rect = Rect{{0, 0}, {1000, 100}};
  const auto layout = ui::LayoutText(*font, {plain, strong}, s);
  ASSERT_EQ(layout.quads.size(), 14u);
  float plainWidth = 0, boldWidth = 0;
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(layout.quads[i].face, font.get()) << i;
    EXPECT_EQ(layout.quads[i + 7].face, &bold) << i;
    plainWidth += font->Advance(layout.quads[i].codepoint, 20);
    boldWidth += bold.Advance(layout.quads[i + 7].codepoint, 20);
  }
  EXPECT_GT(boldWidth, plainWidth * 1.05f);
  // The bold word starts where the plain one and its blank end, and is as wide as the bold advances say.
  const float start = layout.quads[7].min.x - 0, end = layout.lines[0].width;
  EXPECT_NEAR(end - (plainWidth + font->Advance(' ', 20)), boldWidth, 1.0f);
  EXPECT_GT(start, layout.quads[6].max.x - 1e-3f);
  // Its glyphs are baked into the bold atlas, not the regular one.
  const ui::AtlasGlyph& g = bold.Glyph('S');
  EXPECT_GT(g.uvMax.x, g.uvMin.x);
}

// The atlas holds distance fields: the outline at kOnEdge, more inside, less
// outside, with kPad texels of field around the box that Grown draws too. So
// a glyph drawn at any size has its edge where the outline is. The Polish
// letters are baked like the rest.
TEST(FontAtlas, HoldsADistanceFieldAroundEachGlyphsOutline) {
  auto font = Font::Get("Arial.ttf");
  if (!font->hasOutlines()) GTEST_SKIP() << "no TrueType font on this system";
  using ui::DistanceField;
  const auto& pixels = font->atlasPixels();
  auto texel = [&](glm::vec2 uv, float dx, float dy) {
    const int x = int(uv.x * Font::kAtlasSize + dx), y = int(uv.y * Font::kAtlasSize + dy);
    return int(pixels[size_t(y) * Font::kAtlasSize + size_t(x)]);
  };
  for (uint32_t cp : {uint32_t('l'), uint32_t('I'), 0x0142u /* ł */, 0x017Cu /* ż */, 0x0105u /* ą */}) {
    const ui::AtlasGlyph& g = font->Glyph(cp);
    ASSERT_GT(g.uvMax.x, g.uvMin.x) << cp;
    // The box's texels match its size at the bake: no scaling hides in the atlas.
    EXPECT_NEAR((g.uvMax.x - g.uvMin.x) * Font::kAtlasSize, g.boxMax.x - g.boxMin.x, 1e-3f) << cp;
    // The margin outside the box is far from any outline: well below the edge, falling outwards.
    const float midY = (g.uvMax.y - g.uvMin.y) * Font::kAtlasSize / 2;
    const int justOutside = texel(g.uvMin, -1, midY), farOutside = texel(g.uvMin, -DistanceField::kPad, midY);
    EXPECT_LT(justOutside, DistanceField::kOnEdge) << cp;
    EXPECT_LT(farOutside, justOutside) << cp;
    // Across the box's middle row some texel lies inside the outline.
    int inside = 0;
    for (float x = 0; x < (g.uvMax.x - g.uvMin.x) * Font::kAtlasSize; ++x)
      inside = std::max(inside, texel(g.uvMin, x, midY));
    EXPECT_GT(inside, DistanceField::kOnEdge + 20) << cp;
  }
  // Grown keeps the quad's scale: the margin in pixels is kPad bake pixels at the quad's size.
  LayoutSettings s;
  s.rect = Rect{{0, 0}, {400, 100}};
  const auto layout = ui::LayoutText(*font, {MakeRun("ł", 24)}, s);
  ASSERT_EQ(layout.quads.size(), 1u);
  const ui::GlyphQuad q = layout.quads[0], g = ui::Grown(q);
  const float margin = DistanceField::kPad * 24 / Font::kBakeSize;
  EXPECT_NEAR(q.min.x - g.min.x, margin, 1e-3f);
  EXPECT_NEAR(g.max.y - q.max.y, margin, 1e-3f);
  EXPECT_NEAR((q.uvMin.x - g.uvMin.x) * Font::kAtlasSize, DistanceField::kPad, 1e-3f);
  EXPECT_NEAR((g.uvMax.y - q.uvMax.y) * Font::kAtlasSize, DistanceField::kPad, 1e-3f);
}

TEST(Utf8, DecodesPolishTextAndReplacesBrokenSequences) {
  EXPECT_EQ(ui::DecodeUtf8("zł ę"), (std::vector<uint32_t>{'z', 0x0142, ' ', 0x0119}));
  EXPECT_EQ(ui::DecodeUtf8("a\xC5"), (std::vector<uint32_t>{'a', 0xFFFD}));
  EXPECT_EQ(ui::DecodeUtf8("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD, 0xFFFD})) << "overlong form";
}

}  // namespace solvane::test
