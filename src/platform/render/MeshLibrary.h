#pragma once

#include <map>
#include <string>

#include "platform/render/MeshData.h"

namespace platform {

// The game's built-in meshes, made from code: the names scene files give a mesh renderer.
class MeshLibrary {
public:
    MeshLibrary();

    const MeshData* Find(const std::string& name) const;  // null for an unknown name
    const std::map<std::string, MeshData>& All() const { return _meshes; }
    static bool LiesOnGround(const std::string& name);  // flat: drawn first, under everything

private:
    std::map<std::string, MeshData> _meshes;
};

}  // namespace platform
