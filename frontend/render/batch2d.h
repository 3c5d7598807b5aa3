#pragma once
// Coloured and textured quads in window pixels (origin top-left, y down),
// drawn in the order given. Text comes from a font atlas of 8-bit signed
// distance fields (platform/text/font.h): the edge is found per pixel on
// screen, so glyphs stay sharp however large or far away they are drawn. Used for the UI, the overlays and
// the viewer's controls, and, placed in the world by a matrix, for world-space canvases.

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "frontend/render/gl.h"
#include "frontend/render/gl_util.h"
#include "platform/core/color.h"

namespace solvane {

class BakedFont;

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;  // top-left origin
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

class Batch2D {
 public:
  Batch2D() = default;
  Batch2D(const Batch2D&) = delete;
  ~Batch2D();
  bool Init();

  // An alpha-only texture (sampled as white with that alpha), e.g. a font atlas.
  GLuint UploadFontAtlas(int width, int height, const uint8_t* alpha);
  // A distance-field font atlas: one byte per texel, the outline at
  // ui::DistanceField::kOnEdge. Draw from it with Glyph.
  GLuint UploadDistanceAtlas(int width, int height, const uint8_t* field);
  // An RGBA texture, rows top to bottom.
  GLuint UploadTexture(int width, int height, const uint8_t* rgba);

  void Begin(int screenWidth, int screenHeight);
  // Quads in the world: `toClip` takes their coordinates to clip space. They
  // are depth tested against what the bound target holds and write no depth.
  // In the world's depth, or over whatever the world drew (`overWorld`).
  void BeginWorld(const glm::mat4& toClip, bool overWorld = false);
  void Quad(const PixelRect& r, const Color& c, GLuint texture = 0, glm::vec4 uv = {0, 0, 1, 1});
  // A triangle with a texture coordinate at each corner.
  void Triangle(const glm::vec2 (&p)[3], const glm::vec2 (&uv)[3], const Color& c, GLuint texture = 0);
  // A quad of a distance-field atlas: the glyph's inside in `c`, its edge
  // anti-aliased over one pixel of the target whatever the scale.
  void Glyph(const PixelRect& r, const Color& c, GLuint distanceAtlas, glm::vec4 uv);
  // An outline of thickness `t`.
  void Frame(const PixelRect& r, float t, const Color& c);
  // A line of thickness `t` from a to b.
  void Line(glm::vec2 a, glm::vec2 b, float t, const Color& c);
  // `size`: line height in pixels; (x, y) is the top-left of the text.
  void Text(const BakedFont& font, GLuint atlas, std::string_view text, float x, float y, float size,
            const Color& c);
  void End();

 private:
  void Flush();
  void Use(GLuint texture, bool distance = false);
  void Vertex(glm::vec2 p, glm::vec2 uv, const Color& c);
  void Corners(const PixelRect& r, const Color& c, glm::vec4 uv);  // two triangles

  gl::Program program_, distance_;
  GLuint vao_ = 0, vbo_ = 0, white_ = 0;
  GLuint texture_ = 0;
  bool distanceMode_ = false;  // the queued quads sample a distance field
  std::vector<float> vertices_;
  glm::mat4 toClip_{1};
  bool world_ = false;
  bool overWorld_ = false;
};

}  // namespace solvane
