// The unlit pass: line ribbons turned towards the eye, sprites and 3D text,
// blended over the lit scene in one buffer, one draw per texture run; then
// the debug lines of development views.

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "frontend/render/baked_font.h"
#include "frontend/render/scene_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/transform.h"

namespace solvane {

// Builds world-space triangles on the CPU for lines, sprites and text, in that order, then uploads
// them once and issues one blended draw per run of equal textures. The debug line pass reuses the
// same vertex array and buffer with its own nine-float vertices, replacing the contents. The sky
// pass needs no vertex data: it fills the pixels still at the far depth, fading the clear colour
// into a horizon colour that follows the fog. Blended quads leave no depth behind, so a sky drawn
// after them would paint over those with nothing solid behind. Each pass turns depth writes back
// on before it ends.
void SceneRenderer::DrawUnlit(const ViewSetup& view) {
  struct Range {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  std::vector<float> v;
  std::vector<Range> ranges;
  auto vertex = [&](glm::vec3 p, glm::vec2 uv, const Color& c) {
    // Nine floats per vertex: position, uv, colour. The divisions by 9 below and in DrawDebugLines
    // depend on this layout.
    v.insert(v.end(), {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  };
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 uv, const Color& col) {
    vertex(a, {uv.x, uv.y}, col);
    vertex(b, {uv.z, uv.y}, col);
    vertex(c, {uv.z, uv.w}, col);
    vertex(a, {uv.x, uv.y}, col);
    vertex(c, {uv.z, uv.w}, col);
    vertex(d, {uv.x, uv.w}, col);
  };
  auto begin = [&](GLuint texture) {
    GLint first = GLint(v.size() / 9);
    // A repeated texture keeps the open range and its first vertex, so only neighbours merge:
    // textures A, A, B, A give three draws. Draw order, which blending depends on, stays the order
    // of submission.
    if (!ranges.empty() && ranges.back().texture == texture) return;
    ranges.push_back({texture, first, 0});
  };
  auto end = [&] {
    // Counts from the start of the range to the end of the buffer, so calling it again after a
    // merged begin simply lengthens the range.
    if (!ranges.empty()) ranges.back().count = GLsizei(v.size() / 9) - ranges.back().first;
  };

  // Lines: ribbons turned towards the eye.
  begin(textures_.White());
  for (const Line& line : lines_) {
    const size_t n = line.points.size();
    // Written as i + 1 < n because n is unsigned: n - 1 would wrap around for a line with no
    // points.
    for (size_t i = 0; i + 1 < n; ++i) {
      glm::vec3 a = line.points[i], b = line.points[i + 1];
      glm::vec3 seg = b - a;
      if (glm::length(seg) < 1e-6f) continue;
      glm::vec3 side = glm::cross(seg, view.eye - (a + b) * 0.5f);
      // The cross product vanishes when the eye lies along the segment, and normalizing it would
      // give NaN.
      if (glm::length(side) < 1e-6f) side = glm::vec3(0, 1, 0);
      side = glm::normalize(side);
      // The taper runs by point index, not by length. With three points and widths 2 to 1, the
      // middle point has t = 0.5 and a half width of 0.75, however the points are spaced.
      float t0 = float(i) / float(n - 1), t1 = float(i + 1) / float(n - 1);
      float w0 = 0.5f * (line.startWidth + (line.endWidth - line.startWidth) * t0);
      float w1 = 0.5f * (line.startWidth + (line.endWidth - line.startWidth) * t1);
      quad(a - side * w0, a + side * w0, b + side * w1, b - side * w1, {0, 0, 1, 1}, line.color);
    }
  }
  end();
  for (const SpriteRenderer* sprite : sprites_) {
    int tw = 0, th = 0;
    GLuint tex = sprite->sprite.empty() ? textures_.White() : textures_.Get(sprite->sprite, &tw, &th);
    // An untextured sprite, or one without a positive pixelsPerUnit, is one unit square before its
    // transform. Otherwise 64x32 pixels at 32 per unit give 2x1.
    float w = 1, h = 1;
    if (!sprite->sprite.empty() && sprite->pixelsPerUnit > 0) {
      w = float(tw) / sprite->pixelsPerUnit;
      h = float(th) / sprite->pixelsPerUnit;
    }
    glm::mat4 m = sprite->transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    // A flip swaps the two ends of the uv range and leaves the corners, and so the winding, alone.
    glm::vec4 uv(sprite->flipX ? 1 : 0, sprite->flipY ? 1 : 0, sprite->flipX ? 0 : 1, sprite->flipY ? 0 : 1);
    begin(tex);
    quad(at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2), uv, sprite->color);
    end();
  }
  if (font_ && font_->loaded()) {
    begin(fontAtlas_);
    for (const TextMesh* text : texts_) {
      const float scale = text->lineHeight() / font_->lineHeight();  // world units per font pixel
      glm::vec2 size = font_->Measure(text->text, scale);
      // The anchor counts row by row, three columns to a row. Value 5 gives column 2, row 1: the
      // text shifts left by its full width and up by half its height.
      int column = int(text->anchor) % 3, row = int(text->anchor) / 3;
      float ox = -size.x * 0.5f * float(column), oy = size.y * 0.5f * float(row);
      glm::mat4 m = text->transform().localToWorldMatrix();
      // Layout's y grows downwards and the world's upwards, hence the subtraction; the quad below
      // therefore starts from y1, paired with t1.
      auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(ox + x, oy - y, 0, 1)); };
      font_->Layout(text->text, scale, [&](const GlyphQuad& q, float baseline) {
        quad(at(q.x0, baseline + q.y1), at(q.x1, baseline + q.y1), at(q.x1, baseline + q.y0),
             at(q.x0, baseline + q.y0), {q.s0, q.t1, q.s1, q.t0}, text->color);
      });
    }
    end();
  }
  if (v.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth writes are off so that overlapping quads blend instead of cutting each other out.
  glDepthMask(GL_FALSE);
  unlit_->Use();
  glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv((*unlit_)["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniform1i((*unlit_)["uTex"], 0);
  SetFogUniforms(*unlit_, view);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const Range& r : ranges) {
    // The range opened for lines stays empty when there are none and the first sprite or text uses
    // another texture.
    if (r.count <= 0) continue;
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  // Depth writes must come back on: the mask also governs glClear, so the next depth clear would
  // otherwise do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Debug lines: one pixel wide, in depth with the scene, unlit and without fog.
void SceneRenderer::DrawDebugLines(const ViewSetup& view) {
  if (debugLines_.empty()) return;
  unlitNoFog_->Use();
  const glm::mat4 vp = view.projection * view.view;
  glUniformMatrix4fv((*unlitNoFog_)["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
  glUniform1i((*unlitNoFog_)["uTex"], 0);
  glActiveTexture(GL_TEXTURE0);
  // The shader multiplies the texture by the vertex colour, so white leaves the line colours as
  // they are.
  glBindTexture(GL_TEXTURE_2D, textures_.White());
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(debugLines_.size() * sizeof(float)), debugLines_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, GLsizei(debugLines_.size() / 9));
  ++stats_.drawCalls;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace solvane

namespace solvane {

Color SceneRenderer::HorizonColor(const ViewSetup& view) const {
  // With fog on, the sky meets the ground in the colour that distant geometry fades to. Without
  // it, the clear colour moves 35% towards white: a channel of 0.2 becomes 0.48.
  if (settings_.fog) return {settings_.fogColor.r, settings_.fogColor.g, settings_.fogColor.b, 1};
  const glm::vec3 c = glm::mix(glm::vec3(view.clear.r, view.clear.g, view.clear.b), glm::vec3(1), 0.35f);
  return {c.r, c.g, c.b, 1};
}

void SceneRenderer::DrawSky(const ViewSetup& view) {
  sky_.Use();
  // Takes clip-space corners back to the world, where the shader gets each pixel's view direction
  // from its near and far points.
  const glm::mat4 inv = glm::inverse(view.projection * view.view);
  glUniformMatrix4fv(sky_["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
  const glm::vec3 zenith(view.clear.r, view.clear.g, view.clear.b);
  const Color haze = HorizonColor(view);
  const glm::vec3 horizon(haze.r, haze.g, haze.b);
  glUniform3fv(sky_["uZenith"], 1, glm::value_ptr(zenith));
  glUniform3fv(sky_["uHorizon"], 1, glm::value_ptr(horizon));
  glEnable(GL_DEPTH_TEST);
  // The sky triangle lies exactly at depth 1, the usual cleared value, so GL_LESS would reject it
  // everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(skyVao_);
  // The vertex shader places the three corners from gl_VertexID, at (-1,-1), (3,-1) and (-1,3),
  // which covers the whole view with one triangle.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace solvane
