#pragma once
// GLSL sources of the scene renderer's programs: lit meshes (single or
// instanced, with shadows and fog), the sun's shadow depth pass, and the unlit
// pass (lines, sprites, 3D text, fogged like the meshes), the sky, and the
// distant trees' cards with the pass that bakes their atlas.

namespace solvane::scene_shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kBakeVertex;
extern const char* const kBakeFragment;
extern const char* const kCardVertex;
extern const char* const kCardFragment;
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace solvane::scene_shaders
