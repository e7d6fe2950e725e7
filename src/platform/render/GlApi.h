#pragma once

// OpenGL ES 3.0, which is what WebGL2 offers too: nothing beyond it may be used.
#include <GLES3/gl3.h>
