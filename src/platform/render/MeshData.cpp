/*
 * Records each slot's index range; each BeginSlot needs its EndSlot before the next begins.
 */
#include "platform/render/MeshData.h"

namespace platform {

void MeshData::BeginSlot() {
    slots.emplace_back(static_cast<uint32_t>(indices.size()), 0);
}

void MeshData::EndSlot() {
    slots.back().second = static_cast<uint32_t>(indices.size()) - slots.back().first;
}

}  // namespace platform
