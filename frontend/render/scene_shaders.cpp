#include "frontend/render/scene_shaders.h"

namespace solvane::scene_shaders {

// Locations: 0 position, 1 normal, 2 uv, 3..6 model matrix columns, 7 colour.
// Single draws set 3..7 as constant attributes, instanced draws stream them.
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
})";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform int uSunOn;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform int uShadowMode;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uReceiveShadows;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTex;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;

float Shadow(float ndl) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - ndl));
  float lit;
  if (uShadowMode == 1) {
    lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
  } else {
    lit = 0.0;
    // 3x3 taps, each filtered over 2x2 texels: a penumbra about 4 texels wide.
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z - bias));
    lit /= 9.0;
  }
  return mix(1.0, lit, uShadowStrength);
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColor * texture(uTex, vUv);
  vec3 light = uAmbient;
  if (uSunOn == 1) {
    float ndl = max(dot(n, -uSunDir), 0.0);
    float shadow = (uShadowMode > 0 && uReceiveShadows == 1 && ndl > 0.0) ? Shadow(ndl) : 1.0;
    light += uSunColor * ndl * shadow;
  }
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPosRange[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPosRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
  }
  vec3 color = base.rgb * light;
  if (uFogMode > 0) {
    float dist = length(vWorld - uCamPos);
    float f = 1.0;
    if (uFogMode == 1) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 2) f = exp(-uFogParams.x * dist);
    else { float e = uFogParams.x * dist; f = exp(-e * e); }
    color = mix(uFogColor, color, f);
  }
  fragColor = vec4(color, base.a);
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

const char* const kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* const kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a < 0.01) discard;
  fragColor = c;
})";

}  // namespace solvane::scene_shaders
