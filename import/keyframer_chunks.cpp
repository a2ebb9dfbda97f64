// SPDX-License-Identifier: MIT
// The scene kept on request: the keyframer block's segment, current frame and nodes with
// their tracks, each object's mesh matrix, and the editor's cameras and lights. Every record
// is counted against the memory limit; a record that cannot be had ends the import as any
// refused allocation does. Indices (parents, targets) are resolved by the safety pass.
#include <cstring>
#include <new>

#include "chunk_walker.h"
#include "import3ds/chunk_ids.h"
#include "import3ds/keyframer.h"
#include "import3ds/little_endian.h"

namespace {

constexpr int32_t NO_PARENT_ID = 0xFFFF;

NodeKind kindOf(uint16_t id) {
    switch (id) {
        case KF_CAMERA_NODE: return NodeKind::Camera;
        case KF_TARGET_NODE: return NodeKind::CameraTarget;
        case KF_LIGHT_NODE: return NodeKind::Light;
        case KF_LIGHT_TARGET_NODE: return NodeKind::LightTarget;
        case KF_SPOTLIGHT_NODE: return NodeKind::Spotlight;
        case KF_AMBIENT_NODE: return NodeKind::Ambient;
        default: return NodeKind::Object;
    }
}

void freeTrack(Track& track) {
    delete[] track.keys;
    track = Track{};
}

}  // namespace

void freeKeyframer(Model& model) {
    Keyframer* kf = model.keyframer;
    if (!kf) return;
    for (int32_t i = 0; i < kf->nodeCount; ++i) {
        KeyframerNode& node = kf->nodes[i];
        for (Track* track : {&node.position, &node.rotation, &node.scale, &node.fov, &node.roll}) freeTrack(*track);
    }
    delete[] kf->nodes;
    delete[] kf->meshMatrices;
    delete[] kf->cameras;
    delete[] kf->lights;
    delete kf;
    model.keyframer = nullptr;
}

const MeshMatrix* findMeshMatrix(const Keyframer& keyframer, int32_t object) {
    // The last matrix an object's chunks give is the one that holds (a later one replaces it).
    for (int32_t i = keyframer.meshMatrixCount - 1; i >= 0; --i)
        if (keyframer.meshMatrices[i].object == object) return &keyframer.meshMatrices[i];
    return nullptr;
}

Keyframer* ModelImporter::keyframerOf(Model& model) {
    if (model.keyframer) return model.keyframer;
    if (!admit(sizeof(Keyframer))) return nullptr;
    model.keyframer = new (std::nothrow) Keyframer();
    if (!model.keyframer) {
        release(sizeof(Keyframer));
        refused();
    }
    return model.keyframer;
}

// A zeroed record at the end of `list`, which doubles when full; the old and the new block
// both count against the limit while the records move. Null when not admitted or refused.
template <typename Record>
Record* ModelImporter::appendSceneRecord(Record*& list, int32_t& count, int32_t& capacity) {
    if (count == capacity) {
        if (capacity > INT32_MAX / 2) {
            refused();
            return nullptr;
        }
        const int32_t grown = capacity > 0 ? 2 * capacity : 4;
        const uint64_t bytes = uint64_t{sizeof(Record)} * static_cast<uint32_t>(grown);
        if (!admit(bytes)) return nullptr;
        auto* block = new (std::nothrow) Record[static_cast<size_t>(grown)];
        if (!block) {
            release(bytes);
            refused();
            return nullptr;
        }
        if (count > 0) std::memcpy(static_cast<void*>(block), list, sizeof(Record) * static_cast<size_t>(count));
        delete[] list;
        release(uint64_t{sizeof(Record)} * static_cast<uint32_t>(capacity));
        list = block;
        capacity = grown;
    }
    Record* record = &list[count++];
    std::memset(static_cast<void*>(record), 0, sizeof(Record));
    return record;
}

template <typename Handler>
void ModelImporter::walkWithin(ChunkHeader& parent, Handler&& handle) {
    if (depth_ >= MAX_CHUNK_DEPTH) {
        skipRest(parent);
        return;
    }
    ++depth_;
    ChunkHeader child;
    ChunkHeader* const parentRecord = current;
    current = &child;
    while (!ended_ && !halted_ && bytesLeft(parent) > 0) {
        const uint32_t room = bytesLeft(parent);
        if (room < 6) {  // no whole header fits: the tail is skipped as the parent's
            skipRest(parent);
            break;
        }
        readHeader(child);
        // A child claiming more than its parent holds ends where the parent ends.
        if (child.length > room) child.length = room;
        handle(child);
        skipRest(child);
        addConsumed(parent, child.consumed);
    }
    current = parentRecord;
    --depth_;
}

uint32_t ModelImporter::readFloats(ChunkHeader& chunk, float* dest, uint32_t count) {
    // Little-endian floats straight into place (the importer's byte order is asserted).
    const uint32_t left = bytesLeft(chunk);
    const uint32_t want = 4 * count < left ? 4 * count : left;
    const uint32_t got = readBytes(chunk, dest, want) / 4;
    for (uint32_t i = got; i < count; ++i) dest[i] = 0.0f;
    return got;
}

bool ModelImporter::readSceneObjectChunk(Model& model, ChunkHeader& chunk) {
    switch (chunk.id) {
        case MESH_MATRIX: readMeshMatrix(model, chunk); return true;
        case CAMERA: readCamera(model, chunk); return true;
        case LIGHT: readLight(model, chunk); return true;
        default: return false;
    }
}

void ModelImporter::readMeshMatrix(Model& model, ChunkHeader& chunk) {
    Keyframer* kf = keyframerOf(model);
    MeshMatrix* matrix = kf ? appendSceneRecord(kf->meshMatrices, kf->meshMatrixCount, kf->meshMatrixCapacity) : nullptr;
    if (matrix) {
        matrix->object = model.objectCount - 1;
        readFloats(chunk, &matrix->axes[0][0], 12);
    }
    skipRest(chunk);
}

void ModelImporter::readCamera(Model& model, ChunkHeader& chunk) {
    Keyframer* kf = keyframerOf(model);
    SceneCamera* camera = kf ? appendSceneRecord(kf->cameras, kf->cameraCount, kf->cameraCapacity) : nullptr;
    if (camera) {
        std::memcpy(camera->name, model.objects.back().name, NAME_SIZE);
        float values[8];
        readFloats(chunk, values, 8);
        camera->position = {values[0], values[1], values[2]};
        camera->target = {values[3], values[4], values[5]};
        camera->roll = values[6];
        camera->lens = values[7];
    }
    skipRest(chunk);  // the camera's ranges and other nested chunks
}

void ModelImporter::readLight(Model& model, ChunkHeader& chunk) {
    Keyframer* kf = keyframerOf(model);
    SceneLight* light = kf ? appendSceneRecord(kf->lights, kf->lightCount, kf->lightCapacity) : nullptr;
    if (!light) {
        skipRest(chunk);
        return;
    }
    const int32_t index = kf->lightCount - 1;
    std::memcpy(light->name, model.objects.back().name, NAME_SIZE);
    float position[3];
    readFloats(chunk, position, 3);
    light->position = {position[0], position[1], position[2]};
    light->color[0] = light->color[1] = light->color[2] = 1.0f;
    // The list does not grow while its nested chunks are read, so the index stays valid.
    walkWithin(chunk, [&](ChunkHeader& child) {
        SceneLight& l = kf->lights[index];
        switch (child.id) {
            case COLOR_FLOAT: readFloats(child, l.color, 3); break;
            case COLOR_24: {
                uint8_t rgb[3] = {255, 255, 255};
                readFixed(child, rgb, 3);
                for (int c = 0; c < 3; ++c) l.color[c] = rgb[c] / 255.0f;
                break;
            }
            case SPOTLIGHT: {
                float values[5];
                readFloats(child, values, 5);
                l.spot = true;
                l.target = {values[0], values[1], values[2]};
                l.hotspot = values[3];
                l.falloff = values[4];
                break;
            }
            case LIGHT_OFF: l.off = true; break;
            default: break;
        }
        skipRest(child);
    });
}

void ModelImporter::readKeyframerBlock(Model& model, ChunkHeader& chunk) {
    Keyframer* kf = keyframerOf(model);
    if (!kf) {
        skipRest(chunk);
        return;
    }
    kf->hasBlock = true;
    walkWithin(chunk, [&](ChunkHeader& child) {
        uint8_t b[8] = {};
        switch (child.id) {
            case KF_SEGMENT:
                readFixed(child, b, 8);
                kf->segmentStart = static_cast<int32_t>(loadLe32(b) & 0x7FFFFFFF);
                kf->segmentEnd = static_cast<int32_t>(loadLe32(b + 4) & 0x7FFFFFFF);
                break;
            case KF_CURRENT_FRAME:
                readFixed(child, b, 4);
                kf->currentFrame = static_cast<int32_t>(loadLe32(b) & 0x7FFFFFFF);
                break;
            case KF_OBJECT_NODE:
            case KF_CAMERA_NODE:
            case KF_TARGET_NODE:
            case KF_LIGHT_NODE:
            case KF_LIGHT_TARGET_NODE:
            case KF_SPOTLIGHT_NODE:
            case KF_AMBIENT_NODE: readKeyframerNode(model, child.id, child); break;
            default: skipRest(child); break;
        }
    });
}

void ModelImporter::readKeyframerNode(Model& model, uint16_t kind, ChunkHeader& chunk) {
    Keyframer* kf = model.keyframer;
    KeyframerNode* fresh = appendSceneRecord(kf->nodes, kf->nodeCount, kf->nodeCapacity);
    if (!fresh) {
        skipRest(chunk);
        return;
    }
    const int32_t index = kf->nodeCount - 1;
    fresh->kind = kindOf(kind);
    fresh->id = index;  // files without node ids number their nodes in order
    fresh->parentId = -1;
    fresh->parent = -1;
    fresh->target = -1;
    // Nodes do not nest, so the node list does not grow while this node's chunks are read.
    walkWithin(chunk, [&](ChunkHeader& child) {
        KeyframerNode& node = kf->nodes[index];
        switch (child.id) {
            case KF_NODE_ID: node.id = static_cast<int32_t>(readU16(child)); break;
            case KF_NODE_HEADER: {
                readName(child, node.name);
                node.flags1 = static_cast<uint16_t>(readU16(child));
                node.flags2 = static_cast<uint16_t>(readU16(child));
                const int32_t parent = bytesLeft(child) >= 2 ? static_cast<int32_t>(readU16(child)) : NO_PARENT_ID;
                node.parentId = parent == NO_PARENT_ID ? -1 : parent;
                break;
            }
            case KF_INSTANCE_NAME: readName(child, node.instance); break;
            case KF_PIVOT: {
                float p[3];
                node.hasPivot = readFloats(child, p, 3) == 3;
                node.pivot = {p[0], p[1], p[2]};
                break;
            }
            case KF_BOUNDING_BOX: {
                float box[6];
                node.hasBox = readFloats(child, box, 6) == 6;
                node.boxMin = {box[0], box[1], box[2]};
                node.boxMax = {box[3], box[4], box[5]};
                break;
            }
            case KF_POSITION_TRACK: readTrack(node.position, 3, child); break;
            case KF_ROTATION_TRACK: readTrack(node.rotation, 4, child); break;
            case KF_SCALE_TRACK: readTrack(node.scale, 3, child); break;
            case KF_FOV_TRACK: readTrack(node.fov, 1, child); break;
            case KF_ROLL_TRACK: readTrack(node.roll, 1, child); break;
            default: break;
        }
        skipRest(child);
    });
}

void ModelImporter::readTrack(Track& track, uint32_t valueFloats, ChunkHeader& chunk) {
    // A second track of the same kind replaces the first.
    release(uint64_t{sizeof(Key)} * static_cast<uint32_t>(track.keyCount));
    freeTrack(track);
    track.flags = static_cast<uint16_t>(readU16(chunk));
    uint8_t header[12] = {};
    if (bytesLeft(chunk) < sizeof header) return;
    readBytes(chunk, header, sizeof header);
    // A key takes at least its frame, its flags and its value: the count is cut to what the
    // chunk can hold, so a small chunk cannot ask for a large array.
    const uint32_t declared = loadLe32(header + 8);
    const uint32_t smallest = 6 + 4 * valueFloats;
    const uint32_t fits = bytesLeft(chunk) / smallest;
    const uint32_t count = declared < fits ? declared : fits;
    if (count == 0) return;
    const uint64_t bytes = uint64_t{sizeof(Key)} * count;
    if (!admit(bytes)) return;
    track.keys = new (std::nothrow) Key[count];
    if (!track.keys) {
        release(bytes);
        refused();
        return;
    }
    uint32_t done = 0;
    while (done < count && !ended_) {
        Key& key = track.keys[done];
        key = Key{};
        uint8_t lead[6] = {};
        if (bytesLeft(chunk) < sizeof lead) break;
        readBytes(chunk, lead, sizeof lead);
        // The frame is a u32; bit 31 is never a frame, so it is dropped to keep the sign.
        key.frame = static_cast<int32_t>(loadLe32(lead) & 0x7FFFFFFF);
        key.flags = static_cast<uint16_t>(loadLe16(lead + 4));
        float* params[5] = {&key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom};
        // Bits above the five parameters carry no float.
        for (int bit = 0; bit < 5; ++bit)
            if (key.flags & (1u << bit)) readFloats(chunk, params[bit], 1);
        if (bytesLeft(chunk) < 4 * valueFloats) break;
        readFloats(chunk, key.value, valueFloats);
        ++done;
    }
    // Keys the chunk did not hold in full are dropped; their memory stays counted.
    track.keyCount = static_cast<int32_t>(done);
}
