#pragma once

#include <string>
#include <utility>

#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace platform {

// A renderer's own material instance: copying the renderer copies it, so a colour change on one
// object never shows on another.
struct Material : Record {
    std::string name;
    Color color;

    Material() = default;
    Material(std::string name_, const Color& color_) : name(std::move(name_)), color(color_) {}
    void Fields(FieldVisitor& v) override;  // "_name", "_color"
};

}  // namespace platform
