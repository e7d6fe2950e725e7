#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/presentation/Material.h"

namespace platform {

// Draws a built-in mesh with this object's own material instances.
class MeshRenderer : public Component {
public:
    const std::string& Mesh() const { return _mesh; }
    size_t MaterialCount() const { return _materials.size(); }
    Material& MaterialAt(size_t i) { return _materials.at(i); }
    const Material& MaterialAt(size_t i) const { return _materials.at(i); }
    std::vector<Material>& Materials() { return _materials; }

    void Fields(FieldVisitor& v) override;  // "_mesh", "_materials"

private:
    std::string _mesh;
    std::vector<Material> _materials;
};

}  // namespace platform
