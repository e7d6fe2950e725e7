#pragma once

namespace platform {

// GLSL ES 3.00 sources of the renderer's four programs (meshes, world sprites, billboards and
// screen UI); the last three share one signed-distance fragment shader over the atlas.
extern const char* const MeshVertexShader;
extern const char* const MeshFragmentShader;
extern const char* const MaskFragmentShader;  // one flat colour: the visibility count's mask
extern const char* const SpriteVertexShader;
extern const char* const BillboardVertexShader;
extern const char* const UiVertexShader;
extern const char* const DistanceFragmentShader;

}  // namespace platform
