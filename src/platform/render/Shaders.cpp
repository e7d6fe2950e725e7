/*
 * Holds GLSL ES source text for meshes, sprites, billboards and screen rectangles. Vertex and
 * fragment sources meet through the names and types of their in and out variables: the mesh shader
 * hands on vNormal, vColor and vWorld, while the other three vertex shaders hand vUv, vColor and
 * vFog to DistanceFragmentShader. A change to one side needs the same change on the other. The
 * std::string sources are joined during static initialisation, so a static initialiser in another
 * source file must not count on them being built.
 */
#include "platform/render/Shaders.h"

namespace platform {

namespace {

// How far into the fog a point of the world is: none before uFogRange.x from the camera, whole
// from uFogRange.y on. Meshes fog per pixel, sprites and billboards per corner.
constexpr const char* FogTerm = R"(uniform vec4 uCamera;
uniform vec4 uFogRange;
float FogAt(vec3 world) {
    return clamp((length(world - uCamera.xyz) - uFogRange.x) / (uFogRange.y - uFogRange.x),
                 0.0, 1.0);
}
)";

// The order of the pieces matters. The head comes first because #version must precede all other
// code and, in a fragment shader, floats need a default precision before FogTerm declares any. The
// body comes last because it uses uCamera and FogAt.
std::string WithFog(const char* head, const char* body) {
    return std::string(head) + FogTerm + body;
}

constexpr const char* VertexHead = "#version 300 es\n";
// Full precision: the software rasteriser works mediump in emulated half floats, which more than
// doubled the cost of a frame; desktop GPUs give mediump full precision anyway.
constexpr const char* FragmentHead = "#version 300 es\nprecision highp float;\n";

}  // namespace

// aModel0 to aModel3 are the columns of the model matrix. An axis scaled by 2 has a squared scale
// of 4, so its normal component is divided by 4 and multiplied by 2, giving the wanted 1/2. The
// 1e-8 floor avoids a division by zero on an axis scaled to nothing. vNormal is not of unit length
// here.
const char* const MeshVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Dividing by the squared axis scales turns the normal like the inverse transpose would.
    vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                       dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vColor = aTint * aColor;
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

namespace {

// The light of a mesh, from its normal: a sky above, a sun, a rim and a shine. The powers are
// products: a software rasteriser would take pow through exp2 and log2 for every pixel.
std::string MeshLight(const char* normal) {
    // The normal argument is a GLSL expression pasted into main, so it must give a unit vec3. A
    // face looking up gets 0.42 + 0.18 + about 0.4, so close to its own colour before rim and
    // shine; one looking down keeps 0.42. Shine is s to the 24th power: 0.9 gives about 0.08. Fog
    // is squared to come in gently: half way in mixes only a quarter.
    return WithFog(FragmentHead, R"(in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uFogColor;
out vec4 fragColor;
void main() {
    vec3 n = )") +
           normal + R"(;
    vec3 toLight = normalize(vec3(-0.45, 0.8, -0.4));
    vec3 toEye = normalize(uCamera.xyz - vWorld);
    float diffuse = max(dot(n, toLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float edge = 1.0 - clamp(dot(n, toEye), 0.0, 1.0);
    float rim = edge * edge * edge;
    float s = clamp(dot(reflect(-toLight, n), toEye), 0.0, 1.0);
    float s2 = s * s;
    float s4 = s2 * s2;
    float s8 = s4 * s4;
    float shine = s8 * s8 * s8;
    vec3 c = vColor.rgb * (0.42 + 0.18 * sky + 0.5 * diffuse) + vec3(0.1 * rim + 0.22 * shine);
    float fog = FogAt(vWorld);
    fragColor = vec4(mix(c, uFogColor.rgb, fog * fog), vColor.a);
}
)";
}

}  // namespace

// Normalised per pixel, because the vertex shader leaves the length open and interpolation
// shortens it further.
const std::string MeshFragmentShader = MeshLight("normalize(vNormal)");
const std::string GroundFragmentShader = MeshLight("vec3(0.0, 1.0, 0.0)");

// Declares the outputs of MeshVertexShader without reading them, so tint, light and fog leave the
// mask colour unchanged.
const char* const MaskFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uMaskColor;
out vec4 fragColor;
void main() {
    fragColor = uMaskColor;
}
)";

// Texture v runs against the corner's y: with region (0.25, 0.5, 0.5, 0.75), corner (0, 0) reads
// (0.25, 0.75) and corner (1, 1) reads (0.5, 0.5).
const std::string SpriteVertexShader = WithFog(VertexHead, R"(layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aRegion;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aCorner, 0.0, 1.0);
    vUv = mix(aRegion.xy, aRegion.zw, vec2(aCorner.x, 1.0 - aCorner.y));
    vColor = aColor;
    vFog = FogAt(world.xyz);
    gl_Position = uViewProjection * world;
}
)");

// The rectangle is laid out along uRight and uUp from the centre: aRect.xy is the offset of corner
// (0, 0), aRect.zw the size. With (-0.5, 0, 1, 2), corner (1, 1) lies 0.5 right and 2 up. The
// instance attributes sit at other locations than in the sprite shader.
const std::string BillboardVertexShader =
    WithFog(VertexHead, R"(layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aCenter;
layout(location = 4) in vec4 aRect;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aRegion;
uniform mat4 uViewProjection;
uniform vec4 uRight;
uniform vec4 uUp;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec3 world = aCenter.xyz + uRight.xyz * (aRect.x + aCorner.x * aRect.z) +
                 uUp.xyz * (aRect.y + aCorner.y * aRect.w);
    vUv = mix(aRegion.xy, aRegion.zw, vec2(aCorner.x, 1.0 - aCorner.y));
    vColor = aColor;
    vFog = FogAt(world);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)");

// Rectangles are measured from the top left with y down, in the units of uScreen. On 800 by 600,
// point (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1). Zero fog keeps the shared fragment
// shader from tinting the UI.
const char* const UiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aRect;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aRegion;
uniform vec4 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec2 p = aRect.xy + vec2(aCorner.x, 1.0 - aCorner.y) * aRect.zw;
    vUv = mix(aRegion.xy, aRegion.zw, vec2(aCorner.x, 1.0 - aCorner.y));
    vColor = aColor;
    vFog = 0.0;
    gl_Position = vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The outline lies at distance 0.5, and w fits the soft edge to the size on screen: a change of
// 0.1 per pixel gives w = 0.07, a ramp from 0.43 to 0.57. The floor of 0.004 keeps the two
// smoothstep edges apart where the distance is flat.
const char* const DistanceFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uAtlas;
uniform vec4 uFogColor;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.004);
    float coverage = smoothstep(0.5 - w, 0.5 + w, d);
    fragColor = vec4(mix(vColor.rgb, uFogColor.rgb, vFog * vFog), vColor.a * coverage);
}
)";

}  // namespace platform
