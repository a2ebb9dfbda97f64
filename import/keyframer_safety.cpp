// SPDX-License-Identifier: MIT
#include "keyframer_safety.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "import3ds/keyframer.h"

namespace {

// Repairs and checks the keyframer record a model may carry. makeKeyframerSafe compacts the mesh
// matrices, turns parent ids into node indices, cuts cycles in those links and then looks up
// targets by name; breakCycles follows the indices that resolveParents has just written, so those
// two must stay in that order. Both lookups go through sortedIndices and findSorted, and an index
// of -1 means no match, or the root for a parent. keyframerSafe changes nothing and tests the
// stored counts, indices, names and tracks.
bool terminated(const char (&field)[NAME_SIZE]) { return std::memchr(field, 0, NAME_SIZE) != nullptr; }

// Indices 0..count-1 sorted by `less`, for binary searches; null when out of memory.
template <typename Less>
int32_t* sortedIndices(int32_t count, Less less) {
    // At least one element is allocated even for a count of zero, so null means only that memory
    // ran out. The caller releases the array with delete[].
    auto* order = new (std::nothrow) int32_t[static_cast<size_t>(count > 0 ? count : 1)];
    if (!order) return nullptr;
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    // The sort must be stable: equal keys keep their list order, which is how the first entry
    // wins. Ids 7, 3, 7 give the order 1, 0, 2, and a search for 7 then returns index 0, not 2.
    std::stable_sort(order, order + count, less);
    return order;
}

// The first entry (in the list's order) whose key equals `key`, or -1.
template <typename KeyOf, typename Key>
int32_t findSorted(const int32_t* order, int32_t count, KeyOf keyOf, const Key& key) {
    // The order must have been sorted by the same key that keyOf returns, or the binary search can
    // miss entries.
    const int32_t* at = std::lower_bound(order, order + count, key,
                                         [&](int32_t i, const Key& k) { return keyOf(i) < k; });
    // The entry found is not less than the key; if the key is not less than it either, the two are
    // equal. Key types therefore need only operator<.
    return at != order + count && !(key < keyOf(*at)) ? *at : -1;
}

// Borrows its text, which must be null-terminated and outlive the comparison. Names compare byte
// by byte, so case matters.
struct Name {
    const char* text;
    bool operator<(const Name& other) const { return std::strcmp(text, other.text) < 0; }
};

// Parents by id: the first node of an id wins, as the file lists them.
void resolveParents(Keyframer& kf) {
    KeyframerNode* nodes = kf.nodes;
    auto idOf = [&](int32_t i) { return nodes[i].id; };
    int32_t* byId = sortedIndices(kf.nodeCount, [&](int32_t a, int32_t b) { return idOf(a) < idOf(b); });
    for (int32_t i = 0; i < kf.nodeCount; ++i) {
        const int32_t wanted = nodes[i].parentId;
        // A negative parentId means the root and is not searched for. Without the index every node
        // goes to the root. A node that names its own id becomes its own parent here, which
        // breakCycles undoes.
        nodes[i].parent = wanted < 0 || !byId ? -1 : findSorted(byId, kf.nodeCount, idOf, wanted);
    }
    delete[] byId;
}

// A walk up from every node, marking the nodes on the current path; reaching a node on the
// path closes a cycle, which is broken at the link just followed. Linear in the nodes.
void breakCycles(Keyframer& kf) {
    // The trailing parentheses zero the array, and zero means not yet visited.
    auto* state = new (std::nothrow) uint8_t[static_cast<size_t>(kf.nodeCount > 0 ? kf.nodeCount : 1)]();
    if (!state) {
        // Without the marks every parent goes to the root: bounded and safe.
        for (int32_t i = 0; i < kf.nodeCount; ++i) kf.nodes[i].parent = -1;
        return;
    }
    constexpr uint8_t ON_PATH = 1, DONE = 2;
    for (int32_t start = 0; start < kf.nodeCount; ++start) {
        int32_t node = start;
        // Stops at the root or at a node that already has a mark. With parents 0 to 1, 1 to 2 and
        // 2 to 0, the walk from 0 marks all three, finds 0 on the path when it is at 2, and makes
        // 2 a child of the root.
        while (node >= 0 && state[node] == 0) {
            state[node] = ON_PATH;
            const int32_t parent = kf.nodes[node].parent;
            // The node is marked before this test, so a node that is its own parent is caught as
            // well.
            if (parent >= 0 && state[parent] == ON_PATH) kf.nodes[node].parent = -1;
            node = kf.nodes[node].parent;
        }
        // Retraces the path and closes it. If the marks stayed ON_PATH, a later walk that joins
        // this chain would take it for a cycle and cut a good link.
        for (node = start; node >= 0 && state[node] == ON_PATH; node = kf.nodes[node].parent) state[node] = DONE;
    }
    delete[] state;
}

// Object nodes name a mesh, camera and target nodes a camera, light nodes a light: the first
// of that name in the file.
void resolveTargets(Model& model, Keyframer& kf) {
    auto objectName = [&](int32_t i) { return Name{model.objects[static_cast<size_t>(i)].name}; };
    auto cameraName = [&](int32_t i) { return Name{kf.cameras[i].name}; };
    auto lightName = [&](int32_t i) { return Name{kf.lights[i].name}; };
    int32_t* objects = sortedIndices(model.objectCount, [&](int32_t a, int32_t b) { return objectName(a) < objectName(b); });
    int32_t* cameras = sortedIndices(kf.cameraCount, [&](int32_t a, int32_t b) { return cameraName(a) < cameraName(b); });
    int32_t* lights = sortedIndices(kf.lightCount, [&](int32_t a, int32_t b) { return lightName(a) < lightName(b); });
    for (int32_t i = 0; i < kf.nodeCount; ++i) {
        KeyframerNode& node = kf.nodes[i];
        const Name name{node.name};
        // Set before the lookup, so an ambient node, or one whose index array could not be
        // allocated, ends with no target.
        node.target = -1;
        switch (node.kind) {
            case NodeKind::Object:
                if (objects) node.target = findSorted(objects, model.objectCount, objectName, name);
                break;
            case NodeKind::Camera:
            case NodeKind::CameraTarget:
                if (cameras) node.target = findSorted(cameras, kf.cameraCount, cameraName, name);
                break;
            case NodeKind::Light:
            case NodeKind::LightTarget:
            case NodeKind::Spotlight:
                if (lights) node.target = findSorted(lights, kf.lightCount, lightName, name);
                break;
            case NodeKind::Ambient: break;
        }
    }
    delete[] objects;
    delete[] cameras;
    delete[] lights;
}

// An empty track may have no key array; one with keys must have it.
bool trackSafe(const Track& track) { return track.keyCount >= 0 && (track.keyCount == 0 || track.keys); }

}  // namespace

void makeKeyframerSafe(Model& model) {
    Keyframer* kf = model.keyframer;
    if (!kf) return;
    // Compacts in place and keeps the order. The write position never passes the read position, so
    // no unread entry is overwritten. With two objects, matrices for objects 0, 5, 1 become 0, 1.
    int32_t kept = 0;
    for (int32_t i = 0; i < kf->meshMatrixCount; ++i)
        if (kf->meshMatrices[i].object >= 0 && kf->meshMatrices[i].object < model.objectCount)
            kf->meshMatrices[kept++] = kf->meshMatrices[i];
    kf->meshMatrixCount = kept;
    resolveParents(*kf);
    breakCycles(*kf);
    resolveTargets(model, *kf);
}

bool keyframerSafe(const Model& model) {
    const Keyframer* kf = model.keyframer;
    if (!kf) return true;
    // The counts are tested first because the loops below use them as bounds.
    if (kf->nodeCount < 0 || kf->nodeCount > kf->nodeCapacity || (kf->nodeCount > 0 && !kf->nodes)) return false;
    if (kf->meshMatrixCount < 0 || kf->meshMatrixCount > kf->meshMatrixCapacity) return false;
    if (kf->cameraCount < 0 || kf->cameraCount > kf->cameraCapacity) return false;
    if (kf->lightCount < 0 || kf->lightCount > kf->lightCapacity) return false;
    for (int32_t i = 0; i < kf->meshMatrixCount; ++i)
        if (kf->meshMatrices[i].object < 0 || kf->meshMatrices[i].object >= model.objectCount) return false;
    for (int32_t i = 0; i < kf->cameraCount; ++i)
        if (!terminated(kf->cameras[i].name)) return false;
    for (int32_t i = 0; i < kf->lightCount; ++i)
        if (!terminated(kf->lights[i].name)) return false;
    for (int32_t i = 0; i < kf->nodeCount; ++i) {
        const KeyframerNode& node = kf->nodes[i];
        if (!terminated(node.name) || !terminated(node.instance)) return false;
        if (node.parent < -1 || node.parent >= kf->nodeCount) return false;
        // The target indexes the list that the node's kind selects, and limit is one past its last
        // valid index. For an ambient node the limit of 0 leaves -1 as the only value that passes.
        int32_t limit = 0;
        switch (node.kind) {
            case NodeKind::Object: limit = model.objectCount; break;
            case NodeKind::Camera:
            case NodeKind::CameraTarget: limit = kf->cameraCount; break;
            case NodeKind::Light:
            case NodeKind::LightTarget:
            case NodeKind::Spotlight: limit = kf->lightCount; break;
            case NodeKind::Ambient: limit = 0; break;
        }
        if (node.target < -1 || node.target >= limit) return false;
        for (const Track* track : {&node.position, &node.rotation, &node.scale, &node.fov, &node.roll})
            if (!trackSafe(*track)) return false;
    }
    // Every chain of parents reaches the root within nodeCount steps.
    for (int32_t i = 0; i < kf->nodeCount; ++i) {
        // The loop above has already checked every parent's range, so the links can be followed
        // here. A chain without a cycle ends after at most nodeCount steps: with 3 nodes, a walk
        // still going at step 4 must be in a cycle.
        int32_t node = i;
        for (int32_t steps = 0; node >= 0; ++steps) {
            if (steps > kf->nodeCount) return false;
            node = kf->nodes[node].parent;
        }
    }
    return true;
}
