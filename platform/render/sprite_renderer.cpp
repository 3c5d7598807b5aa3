/*
 * Registers the SpriteRenderer component, tying a string name to each setting that its class
 * declares as public.
 */
#include "platform/render/sprite_renderer.h"

namespace solvane {

SOLVANE_REGISTER(SpriteRenderer) {
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("color", &SpriteRenderer::color);
  t.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("flipY", &SpriteRenderer::flipY);
}

}  // namespace solvane
