#include "frontend/render/scene_shaders.h"

namespace solvane::scene_shaders {

// Fog, shared by the passes that draw in the world (lit meshes, lines, sprites,
// text). SOLVANE_FOG_MODE: 0 none, 1 linear, 2 exponential, 3 squared exponential.
#define SOLVANE_FOG_GLSL                                        \
  "uniform vec3 uCamPos;\n"                                     \
  "uniform vec3 uFogColor;\n"                                   \
  "uniform vec3 uFogParams;\n"                                  \
  "vec3 Fogged(vec3 color, vec3 world) {\n"                     \
  "#if SOLVANE_FOG_MODE == 0\n"                                 \
  "  return color;\n"                                           \
  "#else\n"                                                     \
  "  float dist = length(world - uCamPos);\n"                   \
  "#if SOLVANE_FOG_MODE == 1\n"                                 \
  "  float span = max(uFogParams.z - uFogParams.y, 1e-4);\n"    \
  "  float f = clamp((uFogParams.z - dist) / span, 0.0, 1.0);\n" \
  "#elif SOLVANE_FOG_MODE == 2\n"                               \
  "  float f = exp(-uFogParams.x * dist);\n"                    \
  "#else\n"                                                     \
  "  float e = uFogParams.x * dist;\n"                          \
  "  float f = exp(-e * e);\n"                                  \
  "#endif\n"                                                    \
  "  return mix(uFogColor, color, f);\n"                        \
  "#endif\n"                                                    \
  "}\n"

// An ordered 4x4 threshold per pixel: a tree fading out discards the pixels
// under its fade, its card fading in keeps exactly those, so the switch
// between the two never shows both or neither.
#define SOLVANE_DITHER_GLSL                                                                                  \
  "float Dither() {\n"                                                                                       \
  "  const float m[16] = float[16](0., 8., 2., 10., 12., 4., 14., 6., 3., 11., 1., 9., 15., 7., 13., 5.);\n" \
  "  ivec2 p = ivec2(gl_FragCoord.xy) & 3;\n"                                                                \
  "  return (m[p.x + p.y * 4] + 0.5) / 16.0;\n"                                                              \
  "}\n"

// Locations: 0 position, 1 normal, 2 uv, 3..6 model matrix columns, 7 colour.
// Single draws set 3..7 as constant attributes, instanced draws stream them.
// Compiled per view with SOLVANE_SHADOW_MODE (0 none, 1 hard, 2 soft),
// SOLVANE_SUN and SOLVANE_POINT_LIGHTS (0 or 1) and SOLVANE_FOG_MODE, and per
// draw with SOLVANE_TEXTURED (0: the vertex colour alone, no texture sampled).
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
#ifdef SOLVANE_TREE_FADE
// Trees fade out, each by the distance of its base from the head, over uFade (start, end).
uniform vec3 uFadeFrom;
uniform vec2 uFade;
out float vFade;
#endif
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // Inverse-transpose of rotation x scale without a matrix inverse.
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
  vWorld = world.xyz;
  vUv = aUv;
  vColor = aColor;
  vLight = uLightViewProj * world;
  gl_Position = uViewProj * world;
#ifdef SOLVANE_TREE_FADE
  vFade = clamp((length(aModel3.xyz - uFadeFrom) - uFade.x) / max(uFade.y - uFade.x, 1e-3), 0.0, 1.0);
  // Gone: every vertex outside the view, so nothing is rasterised.
  if (vFade >= 1.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
#endif
})";

const char* const kLitFragment = "#version 330 core\n" SOLVANE_FOG_GLSL SOLVANE_DITHER_GLSL R"(
#ifdef SOLVANE_TREE_FADE
in float vFade;
#endif
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uReceiveShadows;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTex;
out vec4 fragColor;

float Shadow(float ndl) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - ndl));
#if SOLVANE_SHADOW_MODE == 1
  float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
  float lit = 0.0;
  // 3x3 taps, each filtered over 2x2 texels: a penumbra about 4 texels wide.
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z - bias));
  lit /= 9.0;
#endif
  return mix(1.0, lit, uShadowStrength);
}

void main() {
#ifdef SOLVANE_TREE_FADE
  if (Dither() < vFade) discard;
#endif
  vec3 n = normalize(vNormal);
#if SOLVANE_TEXTURED
  vec4 base = vColor * texture(uTex, vUv);
#else
  vec4 base = vColor;
#endif
  vec3 light = uAmbient;
#if SOLVANE_SUN
  float ndl = max(dot(n, -uSunDir), 0.0);
#if SOLVANE_SHADOW_MODE > 0
  float shadow = (uReceiveShadows == 1 && ndl > 0.0) ? Shadow(ndl) : 1.0;
#else
  float shadow = 1.0;
#endif
  light += uSunColor * ndl * shadow;
#endif
#if SOLVANE_POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPosRange[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPosRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
  }
#endif
  fragColor = vec4(Fogged(base.rgb * light, vWorld), base.a);
})";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0); })";

const char* const kDepthFragment = R"(#version 330 core
void main() {})";

// A tree prototype seen from the side, for its cards: its colour and its
// normals (in the view's axes: x right, y up, z towards the viewer).
const char* const kBakeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
  vColor = aColor;
  gl_Position = uViewProj * model * vec4(aPos, 1.0);
})";

const char* const kBakeFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
void main() {
  albedo = vec4(vColor.rgb, 1.0);
  normal = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
})";

// Distant trees: one card per tree, standing at its base and turned about the
// vertical towards the viewer, showing its prototype's cell of the atlas, lit
// through the baked normals. Location 3: base and width; 4: height, bottom, u range.
const char* const kCardVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aCard0;
layout(location = 4) in vec4 aCard1;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uFadeFrom;
uniform vec4 uCardFade;  // fading in over x..y, out over z..w
out vec2 vUv;
out vec3 vWorld;
out vec3 vRight;
out vec3 vToward;
out float vIn;
out float vOut;
void main() {
  vec3 base = aCard0.xyz;
  vec3 to = vec3(uCamPos.x - base.x, 0.0, uCamPos.z - base.z);
  float len = length(to);
  vec3 toward = len > 1e-4 ? to / len : vec3(0.0, 0.0, 1.0);
  vec3 right = vec3(toward.z, 0.0, -toward.x);
  vec3 world = base + right * (aPos.x * aCard0.w) + vec3(0.0, aCard1.y + aPos.y * aCard1.x, 0.0);
  float d = length(base - uFadeFrom);
  vIn = clamp((d - uCardFade.x) / max(uCardFade.y - uCardFade.x, 1e-3), 0.0, 1.0);
  vOut = clamp((d - uCardFade.z) / max(uCardFade.w - uCardFade.z, 1e-3), 0.0, 1.0);
  vUv = vec2(mix(aCard1.z, aCard1.w, aPos.x + 0.5), aPos.y);
  vWorld = world;
  vRight = right;
  vToward = toward;
  gl_Position = (vIn <= 0.0 || vOut >= 1.0) ? vec4(0.0, 0.0, 2.0, 1.0) : uViewProj * vec4(world, 1.0);
})";

const char* const kCardFragment = "#version 330 core\n" SOLVANE_FOG_GLSL SOLVANE_DITHER_GLSL R"(
in vec2 vUv;
in vec3 vWorld;
in vec3 vRight;
in vec3 vToward;
in float vIn;
in float vOut;
uniform sampler2D uAtlas;
uniform sampler2D uNormals;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec4 c = texture(uAtlas, vUv);
  if (c.a < 0.5) discard;
  float t = Dither();
  if (t >= vIn || t < vOut) discard;
  vec3 b = texture(uNormals, vUv).xyz * 2.0 - 1.0;
  vec3 n = normalize(vRight * b.x + vec3(0.0, b.y, 0.0) + vToward * b.z);
  vec3 light = uAmbient;
#if SOLVANE_SUN
  light += uSunColor * max(dot(n, -uSunDir), 0.0);
#endif
  fragColor = vec4(Fogged(c.rgb * light, vWorld), 1.0);
})";

const char* const kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* const kUnlitFragment = "#version 330 core\n" SOLVANE_FOG_GLSL R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a < 0.01) discard;
  fragColor = vec4(Fogged(c.rgb, vWorld), c.a);
})";

// The sky: a triangle over the whole view at the far plane, so that it fills
// only what the world left empty. From some 30 degrees up it is the sky colour,
// deepening towards the zenith; towards the horizon it pales into the haze (the
// fog colour when there is fog).
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec4 vNear;
out vec4 vFar;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNear = uInvViewProj * vec4(p, -1.0, 1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
})";

const char* const kSkyFragment = R"(#version 330 core
in vec4 vNear;
in vec4 vFar;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  // The sky's own colour overhead, down into the haze (or the fog) at the horizon and below.
  float up = smoothstep(-0.02, 0.25, dir.y);
  fragColor = vec4(mix(uHorizon, uZenith, up), 1.0);
})";

}  // namespace solvane::scene_shaders
