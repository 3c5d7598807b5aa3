#pragma once
// OpenGL 3.3 core entry points, straight from the system's GL library.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
