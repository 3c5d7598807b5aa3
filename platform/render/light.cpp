/*
 * Registers the Light component, tying a string name to each setting that its class declares as
 * public.
 */
#include "platform/render/light.h"

namespace solvane {

SOLVANE_REGISTER(Light) {
  t.Field("type", &Light::type);
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("range", &Light::range);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
}

}  // namespace solvane
