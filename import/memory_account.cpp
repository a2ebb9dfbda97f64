// SPDX-License-Identifier: MIT
// What one import allocates for the model, against the limit set by setMemoryLimit, and the
// growth of the object and material lists.
//
// std::vector can report a refused block only by throwing std::bad_alloc, and a probe made
// with new (std::nothrow) before the vector's own allocation still leaves that allocation
// free to fail. So the lists grow in one place, reserveRecords, which is the only code of
// the importer that catches: it catches bad_alloc from reserve and nothing else, so no
// exception leaves the library and the walkers see a plain false.
#include <cstring>
#include <new>
#include <vector>

#include "fresh_array.h"
#include "importer_core.h"

namespace import3ds {

namespace {

template <typename Record>
bool reserveRecords(std::vector<Record>& list, size_t capacity) {
    try {
        list.reserve(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

bool ImporterCore::admit(uint64_t bytes) {
    if (memoryLimit_ != 0 && (held_ > memoryLimit_ || bytes > memoryLimit_ - held_)) {
        if (!halted_) limitReached_ = true;
        halted_ = true;
        return false;
    }
    held_ += bytes;
    return true;
}

void ImporterCore::release(uint64_t bytes) { held_ = bytes < held_ ? held_ - bytes : 0; }

void ImporterCore::refused() { halted_ = true; }

template <typename Record>
Record* ImporterCore::newRecords(uint32_t count) {
    const uint64_t bytes = uint64_t{count} * sizeof(Record);
    if (!admit(bytes)) return nullptr;
    // Not zeroed: the reader writes every record or zeroes what a short read left.
    Record* records = newUnzeroedArray<Record>(count);
    if (!records) {
        release(bytes);
        refused();
    }
    return records;
}

template Vec3* ImporterCore::newRecords<Vec3>(uint32_t);
template Vec2* ImporterCore::newRecords<Vec2>(uint32_t);
template Triangle* ImporterCore::newRecords<Triangle>(uint32_t);

Vec3* ImporterCore::newPositions(uint32_t count) {
    // Counting the normals here means that the limit never leaves a list read without them.
    const uint64_t normalBytes = uint64_t{count} * sizeof(Vec3);
    if (!admit(normalBytes)) return nullptr;
    Vec3* positions = newRecords<Vec3>(count);
    if (!positions) release(normalBytes);
    return positions;
}

// Room for one more record, doubling as push_back does, so the capacities and the memory
// of an unlimited import stay those of push_back. The old and the new block are both held
// while the records move, so both count against the limit until the old one is gone.
template <typename Record>
bool ImporterCore::makeRoom(std::vector<Record>& list, uint64_t& listBytes) {
    if (list.size() < list.capacity()) return true;
    const size_t capacity = list.empty() ? 1 : 2 * list.size();
    const uint64_t bytes = uint64_t{capacity} * sizeof(Record);
    if (!admit(bytes)) return false;
    if (!reserveRecords(list, capacity)) {
        release(bytes);
        refused();
        return false;
    }
    release(listBytes);
    listBytes = bytes;
    return true;
}

bool ImporterCore::appendObject(Model& model) {
    if (!makeRoom(model.objects, objectListBytes_)) return false;
    model.objects.push_back(MeshObject{});  // within capacity: no allocation
    model.objectCount = static_cast<int32_t>(model.objects.size());
    return true;
}

bool ImporterCore::appendMaterial(Model& model) {
    if (!makeRoom(model.materials, materialListBytes_)) return false;
    model.materials.push_back(Material{});
    model.materialCount = static_cast<int32_t>(model.materials.size());
    return true;
}

void ImporterCore::padShortTexCoordLists(Model& model) {
    // makeModelSafeToDraw's padding, made here where the limit is known; a list that cannot
    // be padded is dropped, and the object draws without texture coordinates.
    for (MeshObject& object : model.objects) {
        if (!object.texCoords || object.texCoordCount >= object.vertexCount) continue;
        Vec2* padded = newRecords<Vec2>(static_cast<uint32_t>(object.vertexCount));
        const auto kept = static_cast<size_t>(object.texCoordCount);
        if (padded) {
            std::memcpy(padded, object.texCoords, sizeof(Vec2) * kept);
            zeroTail(padded, sizeof(Vec2) * kept, sizeof(Vec2) * static_cast<size_t>(object.vertexCount));
        }
        delete[] object.texCoords;
        release(uint64_t{kept} * sizeof(Vec2));
        object.texCoords = padded;
        object.texCoordCount = padded ? object.vertexCount : 0;
        ++report_.paddedTexCoordLists;
    }
}

}  // namespace import3ds
