#pragma once

#include <map>
#include <string>

#include "platform/render/MeshData.h"

namespace platform {

class MeshRecipe;

// The meshes a mesh renderer can name: the engine's own cube, and those the game has given as
// recipes (Looks), built once each.
class MeshLibrary {
public:
    static const char* const Cube;  // a unit cube; on an object with a box collider, the box

    MeshLibrary();

    bool TakeNewLooks();  // builds the meshes given since the last call; true if there were any
    const MeshData* Find(const std::string& name) const;  // null for an unknown name
    const std::map<std::string, MeshData>& All() const { return _meshes; }
    static MeshData Build(const MeshRecipe& recipe);

private:
    std::map<std::string, MeshData> _meshes;
    int _looksTaken = 0;
};

}  // namespace platform
