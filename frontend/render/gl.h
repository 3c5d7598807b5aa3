#pragma once
// OpenGL entry points: 3.3 core straight from the system's GL library in the
// window, OpenGL ES 3.0 (WebGL 2) on the page. The few calls that differ
// between the two are mapped here, so the renderer has one form of each.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>

// ES has only the plural form.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
namespace solvane {
// ES takes a 24-bit depth texture as unsigned integers only.
constexpr GLenum kGlDepthTexelType = GL_UNSIGNED_INT;
}  // namespace solvane
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

namespace solvane {
constexpr GLenum kGlDepthTexelType = GL_FLOAT;
}  // namespace solvane
#endif
