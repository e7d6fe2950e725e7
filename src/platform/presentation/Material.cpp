/*
 * Hands a material's name and colour to a field visitor.
 */
#include "platform/presentation/Material.h"

namespace platform {

void Material::Fields(FieldVisitor& v) {
    Field(v, "_name", name);
    Field(v, "_color", color);
}

}  // namespace platform
