#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/presentation/LatePainter.h"
#include "platform/presentation/Material.h"

namespace platform {

// Draws a built-in mesh with this object's own material instances.
class MeshRenderer : public Component {
public:
    const std::string& Mesh() const { return _mesh; }
    size_t MaterialCount() const { return _materials.size(); }
    Material& MaterialAt(size_t i) { return Painted().at(i); }
    const Material& MaterialAt(size_t i) const { return Painted().at(i); }
    std::vector<Material>& Materials() { return Painted(); }
    void PaintLater(LatePainter* painter) { _painter = painter; }  // null: painted as they go

    void Fields(FieldVisitor& v) override;  // "_mesh", "_materials"

private:
    std::vector<Material>& Painted() const;  // the colours, the late painter's steps taken

    std::string _mesh;
    mutable std::vector<Material> _materials;
    mutable LatePainter* _painter = nullptr;
};

}  // namespace platform
