/*
 * Registers the label's five public fields by name, so that scene data can read and write them.
 */
#include "platform/render/text_mesh.h"

namespace solvane {

SOLVANE_REGISTER(TextMesh) {
  t.Field("text", &TextMesh::text);
  t.Field("fontSize", &TextMesh::fontSize);
  t.Field("characterSize", &TextMesh::characterSize);
  t.Field("color", &TextMesh::color);
  t.Field("anchor", &TextMesh::anchor);
}

}  // namespace solvane
