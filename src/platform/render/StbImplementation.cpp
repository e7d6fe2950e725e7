// The one place where stb's single-file libraries are compiled.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#ifndef __EMSCRIPTEN__  // the page writes no pictures
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#endif
