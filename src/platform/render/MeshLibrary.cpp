/*
 * Turns mesh recipes into vertex and index data and keeps the results by name. The constructor
 * builds the cube, then takes the recipes Looks already holds; later calls to TakeNewLooks add
 * those given since. Build replays a recipe step by step through a MeshBuilder that writes into
 * the mesh being returned.
 */
#include "platform/render/MeshLibrary.h"

#include "platform/render/Looks.h"
#include "platform/render/MeshBuilder.h"

namespace platform {

const char* const MeshLibrary::Cube = "Cube";

MeshLibrary::MeshLibrary() {
    MeshRecipe cube;
    cube.BeginSlot();
    cube.Box({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
    cube.EndSlot();
    _meshes[Cube] = Build(cube);
    TakeNewLooks();
}

bool MeshLibrary::TakeNewLooks() {
    // The count serves as the mark of change, so a call with nothing new costs one comparison;
    // Renderer::Draw calls this in each frame that has a scene.
    if (_looksTaken == Looks::MeshesAdded()) return false;
    _looksTaken = Looks::MeshesAdded();
    // A name already built is kept, so a recipe cannot replace the cube. Map nodes stay put when
    // others are added, which keeps pointers from Find, and those the renderer holds, valid.
    for (const auto& [name, recipe] : Looks::Meshes())
        if (!_meshes.count(name)) _meshes[name] = Build(recipe);
    return true;
}

const MeshData* MeshLibrary::Find(const std::string& name) const {
    const auto it = _meshes.find(name);
    return it == _meshes.end() ? nullptr : &it->second;
}

MeshData MeshLibrary::Build(const MeshRecipe& recipe) {
    MeshData mesh;
    mesh.liesOnGround = recipe.liesOnGround;
    MeshBuilder b(mesh);
    using Step = MeshRecipe::Step;
    // Steps run in list order, since the slot steps must enclose the solids whose triangles belong
    // to that slot.
    for (const MeshRecipe::Solid& s : recipe.Solids()) {
        switch (s.step) {
            case Step::BeginSlot:
                mesh.BeginSlot();
                break;
            case Step::EndSlot:
                mesh.EndSlot();
                break;
            case Step::Box:
                b.Box(s.a, s.b, s.tint);
                break;
            case Step::Ellipsoid:
                b.Ellipsoid(s.a, s.b, s.tint, s.n, s.m);
                break;
            case Step::Lathe:
                b.Lathe(s.a, s.points, s.tint, s.n);
                break;
            case Step::Capsule:
                b.Capsule(s.a, s.x, s.y, s.tint);
                break;
            case Step::Prism:
                b.Prism(s.a, s.points, s.x, s.tint);
                break;
            case Step::Quad:
                b.Quad(s.a, s.b, s.c, s.d, s.tint);
                break;
            case Step::Torus:
                // The fields change meaning with the step: here b is no point but carries the
                // start and end angles in degrees, while for a box it is the size.
                b.Torus(s.a, s.x, s.y, s.b.x, s.b.y, s.tint, s.n, s.m);
                break;
        }
    }
    return mesh;
}

}  // namespace platform
