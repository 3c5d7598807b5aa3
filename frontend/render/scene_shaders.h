#pragma once
// GLSL sources of the scene renderer's programs: lit meshes (single or
// instanced, with shadows and fog), the sun's shadow depth pass, and the unlit
// pass (lines, sprites, 3D text).

namespace solvane::scene_shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;

}  // namespace solvane::scene_shaders
