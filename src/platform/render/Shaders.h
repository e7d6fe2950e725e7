#pragma once

#include <string>

namespace platform {

// GLSL ES 3.00 sources of the renderer's four programs (meshes, world sprites, billboards and
// screen UI); the last three share one signed-distance fragment shader over the atlas.
extern const char* const MeshVertexShader;
extern const std::string MeshFragmentShader;     // with the fog term
extern const std::string GroundFragmentShader;   // the same light, of a face looking up
extern const char* const MaskFragmentShader;     // one flat colour: the visibility count's mask
extern const std::string SpriteVertexShader;     // with the fog term
extern const std::string BillboardVertexShader;  // with the fog term
extern const char* const UiVertexShader;
extern const char* const DistanceFragmentShader;

}  // namespace platform
