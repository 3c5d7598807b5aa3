/*
 * Registers the MeshRenderer component, tying a string name to each setting that its class
 * declares as public.
 */
#include "platform/render/mesh_renderer.h"

namespace solvane {

SOLVANE_REGISTER(MeshRenderer) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("color", &MeshRenderer::color);
  t.Field("texture", &MeshRenderer::texture);
  t.Field("castShadows", &MeshRenderer::castShadows);
  t.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace solvane
