/*
 * Collects coloured, textured triangles as eight floats a vertex and draws them in the order
 * given. Init comes first, with a GL context current; then Begin or BeginWorld sets the matrix and
 * empties the queue, the shape calls fill it and End draws what is left. One texture serves the
 * whole queue, so changing it flushes early, and grouping shapes by texture saves draw calls.
 */
#include "frontend/render/batch2d.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "frontend/render/baked_font.h"

namespace solvane {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uToClip * vec4(aPos, 0.0, 1.0);
})";

// One formula serves both kinds of shape: a solid one samples the white texel, which leaves its
// colour unchanged.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; })";

}  // namespace

// Needs the GL context still current. Textures from the upload calls are not kept here, apart from
// the white one, so their callers have to delete them.
Batch2D::~Batch2D() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (white_) glDeleteTextures(1, &white_);
}

bool Batch2D::Init() {
  // Built first, so a shader failure returns before any buffer or texture is made.
  if (!program_.Build("2D batch", kVertex, kFragment)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // Position at float 0, texture coordinate at 2, colour at 4, stride 8: the order Vertex writes.
  // The vertex array records the buffer bound at this moment, so vbo_ must be bound before.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                        reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  const uint8_t px[4] = {255, 255, 255, 255};
  white_ = UploadTexture(1, 1, px);
  return true;
}

GLuint Batch2D::UploadFontAtlas(int width, int height, const uint8_t* alpha) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows are one byte per texel, and the default alignment of 4 would misread widths that are not
  // a multiple of 4. It is put back after the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#if defined(__EMSCRIPTEN__)
  // WebGL 2 has no texture swizzle: the atlas goes up as white with its alpha.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  for (size_t i = 0; i < rgba.size() / 4; ++i) rgba[i * 4 + 3] = alpha[i];
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
#else
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  // Reads the single channel as alpha and colour as 1, so the shader needs no case for fonts.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // No mipmaps are uploaded, and GL's default minifying filter would need them for the texture to
  // be usable.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

GLuint Batch2D::UploadTexture(int width, int height, const uint8_t* rgba) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void Batch2D::Begin(int w, int h) {
  vertices_.clear();
  texture_ = white_;
  world_ = false;
  // Top is 0 and bottom is the height, so y grows downwards; the minimum of 1 avoids dividing by
  // zero for a window of no size.
  toClip_ = glm::ortho(0.0f, float(std::max(w, 1)), float(std::max(h, 1)), 0.0f, -1.0f, 1.0f);
}

void Batch2D::BeginWorld(const glm::mat4& toClip, bool overWorld) {
  vertices_.clear();
  texture_ = white_;
  world_ = true;
  overWorld_ = overWorld;
  toClip_ = toClip;
}

void Batch2D::Use(GLuint texture) {
  if (!texture) texture = white_;
  if (texture != texture_) {
    // The queued vertices belong to the old texture, so they are drawn before it is replaced. For
    // the same reason shapes call Use before adding vertices.
    Flush();
    texture_ = texture;
  }
}

void Batch2D::Vertex(glm::vec2 p, glm::vec2 uv, const Color& c) {
  vertices_.insert(vertices_.end(), {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

void Batch2D::Quad(const PixelRect& r, const Color& c, GLuint texture, glm::vec4 uv) {
  Use(texture);
  glm::vec2 a(r.x, r.y), b(r.x + r.w, r.y), d(r.x, r.y + r.h), e(r.x + r.w, r.y + r.h);
  // Two triangles, a b e and a e d, where e is the bottom right; uv holds the top-left corner in
  // x, y and the bottom-right in z, w.
  Vertex(a, {uv.x, uv.y}, c);
  Vertex(b, {uv.z, uv.y}, c);
  Vertex(e, {uv.z, uv.w}, c);
  Vertex(a, {uv.x, uv.y}, c);
  Vertex(e, {uv.z, uv.w}, c);
  Vertex(d, {uv.x, uv.w}, c);
}

void Batch2D::Triangle(const glm::vec2 (&p)[3], const glm::vec2 (&uv)[3], const Color& c, GLuint texture) {
  Use(texture);
  for (int i = 0; i < 3; ++i) Vertex(p[i], uv[i], c);
}

void Batch2D::Frame(const PixelRect& r, float t, const Color& c) {
  Quad({r.x, r.y, r.w, t}, c);
  Quad({r.x, r.y + r.h - t, r.w, t}, c);
  // The sides leave out the corners the top and bottom bars cover, which a translucent colour
  // would darken twice: at height 50 and thickness 2 they are 46 high.
  Quad({r.x, r.y + t, t, r.h - 2 * t}, c);
  Quad({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void Batch2D::Line(glm::vec2 a, glm::vec2 b, float t, const Color& c) {
  Use(white_);
  glm::vec2 d = b - a;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Equal ends have no direction, and the division below would be by zero.
  if (len <= 0) return;
  // Half the thickness at right angles to the line: from (0, 0) to (10, 0) with t = 4 it is (0,
  // 2), so the line covers y from -2 to 2.
  glm::vec2 n = glm::vec2(-d.y, d.x) / len * (t * 0.5f);
  Vertex(a + n, {0, 0}, c);
  Vertex(b + n, {0, 0}, c);
  Vertex(b - n, {0, 0}, c);
  Vertex(a + n, {0, 0}, c);
  Vertex(b - n, {0, 0}, c);
  Vertex(a - n, {0, 0}, c);
}

void Batch2D::Text(const BakedFont& font, GLuint atlas, std::string_view text, float x, float y, float size,
                   const Color& c) {
  if (!font.loaded()) return;
  // Size is the line height, so with a baked line height of 50 a size of 25 halves each glyph.
  const float scale = size / font.lineHeight();
  font.Layout(text, scale, [&](const GlyphQuad& q, float baseline) {
    Quad({x + q.x0, y + baseline + q.y0, q.x1 - q.x0, q.y1 - q.y0}, c, atlas, {q.s0, q.t0, q.s1, q.t1});
  });
}

void Batch2D::Flush() {
  if (vertices_.empty()) return;
  if (world_ && !overWorld_) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // World quads are hidden by nearer things but leave the depth buffer alone, so a translucent
    // quad does not block what is drawn later.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // A world matrix may show a quad from behind, and the downward y flips the winding, so both
  // faces are drawn.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha accumulates as coverage, so a target cleared to transparent ends up premultiplied.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  glUniformMatrix4fv(program_["uToClip"], 1, GL_FALSE, glm::value_ptr(toClip_));
  glUniform1i(program_["uTex"], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size() / 8));
  glBindVertexArray(0);
  // Depth writes come back on for later drawing; a depth clear obeys this mask too.
  if (world_) glDepthMask(GL_TRUE);
  // Emptied after the draw, so the next texture's shapes start a new queue and End after a flush
  // draws nothing twice.
  vertices_.clear();
}

void Batch2D::End() { Flush(); }

}  // namespace solvane
