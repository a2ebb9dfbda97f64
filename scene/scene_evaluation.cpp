// SPDX-License-Identifier: MIT
#include "scene3ds/scene_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace import3ds;


namespace {

// Model coordinates hold a file point (x, y, z) as (x, z, -y) (model.h): model axis i is
// SIGN[i] times file axis AXIS[i], so C * file * C^-1 permutes and signs the entries.
Mat4 toModelCoordinates(const Mat4& file) {
    // The matrix must be affine: only its 3x3 part and translation are read, and the bottom row
    // comes from the identity.
    constexpr int AXIS[3] = {0, 2, 1};
    constexpr float SIGN[3] = {1, 1, -1};
    Mat4 r = identityMatrix();
    // Both the row and the column are mapped, so r.m[9] (column 2, row 1) is -file.m[6]. Adding
    // 0.0f matters because a sign times zero can give -0, which would make the byte comparison
    // with the identity in drawnVertices fail.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[4 * c + row] = SIGN[row] * SIGN[c] * file.m[4 * AXIS[c] + AXIS[row]] + 0.0f;  // + 0: no -0 entries
    // The translation is a point, so only its row is mapped: (1, 2, 3) becomes (1, 3, -2).
    for (int row = 0; row < 3; ++row) r.m[12 + row] = SIGN[row] * file.m[12 + AXIS[row]] + 0.0f;
    return r;
}

Vec3 fileToModel(const Vec3& p) { return {p.x, p.z, -p.y}; }

// The four axes become the columns, the fourth being the translation; the bottom row stays that of
// the identity.
Mat4 meshMatrixOf(const MeshMatrix& mm) {
    Mat4 r = identityMatrix();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) r.m[4 * column + row] = mm.axes[column][row];
    return r;
}

float largestTranslation(const Mat4& a) {
    return std::max({std::fabs(a.m[12]), std::fabs(a.m[13]), std::fabs(a.m[14])});
}

// Within `tolerance` of the identity: the 3x3 part absolutely, the translation relative to
// `size`, the scene's scale around the mesh.
bool nearIdentity(const Mat4& a, float tolerance, float size) {
    // The comparisons are written as !(x <= limit) so that a NaN entry counts as not near.
    const Mat4 id = identityMatrix();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (!(std::fabs(a.m[4 * column + row] - id.m[4 * column + row]) <= tolerance)) return false;
    for (int row = 0; row < 3; ++row)
        if (!(std::fabs(a.m[12 + row]) <= tolerance * size)) return false;
    return true;
}

// A 3x3 part whose axes are not at right angles: no scale and rotation gives it.
bool sheared(const Mat4& a) {
    // Comparing the dot product with the lengths makes the test independent of scale: (1, 0, 0)
    // and (0.1, 1, 0) give 0.1 against about 0.001, so they are sheared. A zero-length axis gives
    // 0 <= 0 and does not count as sheared, while NaN does.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const float* u = &a.m[4 * i];
            const float* v = &a.m[4 * j];
            const float dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
            const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            const float lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (!(std::fabs(dot) <= 1e-3f * lu * lv)) return true;
        }
    return false;
}

// Field of view and roll keys are left out, so a camera node that has only those still follows its
// parent.
bool hasTransformTracks(const KeyframerNode& node) {
    return node.position.keyCount > 0 || node.rotation.keyCount > 0 || node.scale.keyCount > 0;
}

// Compares frames, not values: several keys on one frame are no motion, while equal values on
// different frames still count.
bool moves(const Track& track) {
    for (int32_t k = 1; k < track.keyCount; ++k)
        if (track.keys[k].frame != track.keys[0].frame) return true;
    return false;
}

// Within this of the identity an instance's matrix is taken as exactly the identity, so a
// file without animation draws its stored vertices bit for bit.
constexpr float EXACT = 1e-5f;

}  // namespace

// The largest absolute coordinate, but at least 1, so that the tolerance built on it does not
// shrink to nothing for a tiny or empty mesh. An infinite coordinate is skipped, since it would
// make any shift acceptable.
float meshSize(const MeshObject& object) {
    float size = 1.0f;
    for (int32_t v = 0; v < object.vertexCount; ++v) {
        const Vec3& p = object.positions[v];
        const float m = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        if (m > size && std::isfinite(m)) size = m;
    }
    return size;
}

// With a size of 200 the translation may be off by 2 along each axis. NaN entries fail the test.
bool givesStoredPose(const Mat4& storedToDrawn, float size) {
    // The axes to 10^-3, the translation to 1 % of the mesh's size: a wrong convention is off
    // by a turn or a mirror, files' own rounding by far less.
    const Mat4 id = identityMatrix();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (!(std::fabs(storedToDrawn.m[4 * column + row] - id.m[4 * column + row]) <= 1e-3f)) return false;
    for (int row = 0; row < 3; ++row)
        if (!(std::fabs(storedToDrawn.m[12 + row]) <= 1e-2f * size)) return false;
    return true;
}

// Sets up everything that does not depend on the frame, then evaluates the current frame. It must
// run before the other methods, and the model must outlive this object because only its address is
// kept. The result is false without a keyframer block, yet the instances are still filled, one for
// each object.
bool SceneEvaluation::prepare(const Model& model, AngleSense sense) {
    model_ = &model;
    sign_ = sense == AngleSense::Negated ? -1.0f : 1.0f;
    order_.clear();
    world_.clear();
    keepsMesh_.clear();
    rotations_.clear();
    placements_.clear();
    instances_.clear();
    cameraNode_.clear();
    targetNode_.clear();
    first_ = last_ = current_ = 0;
    animated_ = false;
    const Keyframer* kf = model.keyframer;
    const bool scene = kf && kf->hasBlock;
    const int32_t nodes = scene ? kf->nodeCount : 0;
    // How many nodes name each object: 0 means it needs a placement of its own, more than 1 means
    // the nodes share the mesh.
    std::vector<int32_t> namedBy(static_cast<size_t>(model.objectCount), 0);
    if (scene) {
        first_ = kf->segmentStart;
        last_ = std::max(kf->segmentStart, kf->segmentEnd);
        current_ = kf->currentFrame;
        world_.assign(static_cast<size_t>(nodes), identityMatrix());
        keepsMesh_.assign(static_cast<size_t>(nodes), 0);
        fixedWorld_.assign(static_cast<size_t>(nodes), identityMatrix());
        rotations_.resize(static_cast<size_t>(nodes));
        tangents_.resize(static_cast<size_t>(nodes));
        // Parents before children: walk up from each node to the first one already placed.
        std::vector<uint8_t> placed(static_cast<size_t>(nodes), 0);
        std::vector<int32_t> chain;
        for (int32_t i = 0; i < nodes; ++i) {
            chain.clear();
            // If node 0 has parent 2 and node 2 is a root, the walk from 0 collects 0, 2 and the
            // reversed insert below appends 2, 0. Marking nodes during the walk also ends it when
            // parents form a loop.
            for (int32_t n = i; n >= 0 && !placed[static_cast<size_t>(n)]; n = kf->nodes[n].parent) {
                placed[static_cast<size_t>(n)] = 1;
                chain.push_back(n);
            }
            order_.insert(order_.end(), chain.rbegin(), chain.rend());
        }
        for (int32_t i = 0; i < nodes; ++i) {
            const KeyframerNode& node = kf->nodes[i];
            // No tracks: a mesh's node stays where its mesh matrix puts it, any other node
            // where its parent is.
            if (!hasTransformTracks(node)) {
                const bool mesh = node.kind == NodeKind::Object && node.target >= 0;
                // evaluateNodes switches on this value: 0 evaluates the tracks, 1 takes the fixed
                // matrix, 2 copies the parent's matrix.
                keepsMesh_[static_cast<size_t>(i)] = mesh ? 1 : 2;
                const MeshMatrix* mm = mesh ? findMeshMatrix(*kf, node.target) : nullptr;
                // The pivot shift is there to be cancelled: the placement later applies the
                // negated pivot and the inverse mesh matrix, so the product is the identity and
                // the mesh is drawn as stored.
                fixedWorld_[static_cast<size_t>(i)] =
                    multiply(mm ? meshMatrixOf(*mm) : identityMatrix(), translation(node.pivot));
            }
            rotations_[static_cast<size_t>(i)].resize(static_cast<size_t>(node.rotation.keyCount));
            // Each rotation key holds a turn relative to the key before it, so absolute
            // orientations need a running product: two keys of 90 degrees about one axis end at
            // 180. Computing it here, with the tangents, spares each frame that work.
            accumulateRotations(node.rotation, sign_, rotations_[static_cast<size_t>(i)].data());
            NodeTangents& keyTangents = tangents_[static_cast<size_t>(i)];
            keyTangents.position.resize(static_cast<size_t>(node.position.keyCount));
            keyTangents.rotation.resize(static_cast<size_t>(node.rotation.keyCount));
            keyTangents.scale.resize(static_cast<size_t>(node.scale.keyCount));
            trackTangents(node.position, 3, keyTangents.position.data());
            rotationTangents(node.rotation, sign_, keyTangents.rotation.data());
            trackTangents(node.scale, 3, keyTangents.scale.data());
            for (const Track* t : {&node.position, &node.rotation, &node.scale, &node.fov, &node.roll})
                animated_ = animated_ || moves(*t);
            if (node.kind == NodeKind::Object && node.target >= 0) {
                Placement p{i, node.target, identityMatrix(), identityMatrix(), false, false, identityMatrix()};
                if (const MeshMatrix* mm = findMeshMatrix(*kf, node.target)) {
                    // Without an inverse the stored vertices cannot be taken back to the node's
                    // space, so the mesh is frozen where it is stored.
                    if (!invertAffine(meshMatrixOf(*mm), p.inverseMesh)) p.keptAsStored = p.frozen = true;
                }
                placements_.push_back(p);
                ++namedBy[static_cast<size_t>(node.target)];
            }
        }
        cameraNode_.assign(static_cast<size_t>(kf->cameraCount), -1);
        targetNode_.assign(static_cast<size_t>(kf->cameraCount), -1);
        for (int32_t i = 0; i < nodes; ++i) {
            const KeyframerNode& node = kf->nodes[i];
            if (node.target < 0) continue;
            auto& slot = node.kind == NodeKind::Camera ? cameraNode_ : targetNode_;
            // The kind is tested before the slot is indexed, because an object node's target is an
            // object index and may exceed the camera count. The first node naming a camera wins;
            // later ones are ignored.
            if ((node.kind == NodeKind::Camera || node.kind == NodeKind::CameraTarget) &&
                slot[static_cast<size_t>(node.target)] < 0)
                slot[static_cast<size_t>(node.target)] = i;
        }
    }
    // Objects that no node names are still drawn, at their stored vertices.
    for (int32_t o = 0; o < model.objectCount; ++o)
        if (namedBy[static_cast<size_t>(o)] == 0) placements_.push_back({-1, o, identityMatrix(), identityMatrix(), false, false, identityMatrix()});

    // At the current frame every instance gives back the stored vertices: an instance that
    // agrees with its mesh matrix has its small residue undone, so the stored vertices come
    // back exactly; one that does not, and cannot be another placement of a mesh that several
    // nodes share, keeps them and moves relative to them.
    if (scene) {
        // The corrections are still the identity here, so placementMatrix gives the uncorrected
        // pose that the loop judges.
        evaluateNodes(static_cast<float>(current_));
        for (Placement& p : placements_) {
            if (p.node < 0 || p.frozen) continue;
            const Mat4 drawn = placementMatrix(p);
            if (!givesStoredPose(drawn, meshSize(model.objects[static_cast<size_t>(p.object)]))) {
                Mat4 mesh = identityMatrix();
                // Inverting the inverse recovers the mesh matrix for the shear test.
                invertAffine(p.inverseMesh, mesh);
                // A shared mesh in a different pose is taken as a genuine second placement and
                // keeps its pose without correction. With a sheared mesh matrix the mismatch is
                // not taken as such, and the instance is corrected like any other.
                if (namedBy[static_cast<size_t>(p.object)] > 1 && !sheared(mesh)) continue;
                p.keptAsStored = true;
            }
            Mat4 undo;
            // The correction is applied first to the vertices, so at the current frame the product
            // is the identity. If the pose there is a shift of 5 in x, the correction is -5, and a
            // frame where the node's shift is 8 moves the mesh by 3.
            if (invertAffine(drawn, undo)) {
                p.correction = undo;
            } else {
                // A pose that cannot be inverted, such as a scale of 0 at the current frame,
                // leaves nothing to move relative to.
                p.keptAsStored = true;
                p.frozen = true;
            }
        }
    }
    for (Placement& p : placements_) {
        if (p.node < 0) continue;
        const KeyframerNode& node = kf->nodes[p.node];
        // The factors that do not change with the frame are folded into one matrix, so evaluate
        // needs a single product per instance. This has to follow the loop that sets the
        // corrections.
        p.tail = multiply(multiply(translation({-node.pivot.x, -node.pivot.y, -node.pivot.z}), p.inverseMesh), p.correction);
    }
    evaluate(static_cast<float>(current_));
    return scene;
}

// The node's transform relative to its parent. Tracks without keys leave the defaults untouched:
// position 0, scale 1 and no rotation.
Mat4 SceneEvaluation::nodeLocal(int32_t index, float frame) const {
    const KeyframerNode& node = model_->keyframer->nodes[index];
    const NodeTangents& t = tangents_[static_cast<size_t>(index)];
    float position[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    trackValue(node.position, t.position.data(), frame, 3, position);
    trackValue(node.scale, t.scale.data(), frame, 3, scale);
    const Quat q = trackRotation(node.rotation, rotations_[static_cast<size_t>(index)].data(), t.rotation.data(), frame);
    // T(position) * R(rotation) * S(scale): the rotation's columns scaled, then the shift.
    Mat4 local = rotation(q);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) local.m[4 * c + row] *= scale[c];
    local.m[12] = position[0];
    local.m[13] = position[1];
    local.m[14] = position[2];
    return local;
}

void SceneEvaluation::evaluateNodes(float frame) {
    const Keyframer* kf = model_->keyframer;
    // The order puts parents first, so the parent matrix read below already belongs to this frame.
    for (int32_t i : order_) {
        const KeyframerNode& node = kf->nodes[i];
        const Mat4 parent = node.parent >= 0 ? world_[static_cast<size_t>(node.parent)] : identityMatrix();
        switch (keepsMesh_[static_cast<size_t>(i)]) {
            case 0: world_[static_cast<size_t>(i)] = multiplyAffine(parent, nodeLocal(i, frame)); break;
            case 1: world_[static_cast<size_t>(i)] = fixedWorld_[static_cast<size_t>(i)]; break;
            default: world_[static_cast<size_t>(i)] = parent; break;
        }
    }
}

Mat4 SceneEvaluation::placementMatrix(const Placement& p) const {
    const KeyframerNode& node = model_->keyframer->nodes[p.node];
    const Vec3 minusPivot{-node.pivot.x, -node.pivot.y, -node.pivot.z};
    return multiply(multiply(world_[static_cast<size_t>(p.node)], multiply(translation(minusPivot), p.inverseMesh)),
                    p.correction);
}

// Instances are rebuilt in the order of the placements. The frame is remembered because camera()
// reads its roll and field of view tracks at it.
void SceneEvaluation::evaluate(float frame) {
    frame_ = frame;
    if (!world_.empty()) evaluateNodes(frame);
    instances_.resize(placements_.size());
    for (size_t i = 0; i < placements_.size(); ++i) {
        const Placement& p = placements_[i];
        SceneInstance& out = instances_[i];
        out.object = p.object;
        out.node = p.node;
        out.keptAsStored = p.keptAsStored;
        Mat4 file = identityMatrix();
        if (p.node >= 0 && !p.frozen) file = multiplyAffine(world_[static_cast<size_t>(p.node)], p.tail);
        // Snapping to the exact identity lets drawnVertices take its copying path.
        if (nearIdentity(file, EXACT, 1.0f + largestTranslation(file))) file = identityMatrix();
        out.matrix = toModelCoordinates(file);
        // A negative determinant means the matrix flips handedness; the change of coordinates does
        // not affect its sign.
        out.mirrored = determinant3(out.matrix) < 0;
    }
}

// The caller provides room for the object's vertexCount points.
void SceneEvaluation::drawnVertices(const SceneInstance& instance, Vec3* out) const {
    const MeshObject& object = model_->objects[static_cast<size_t>(instance.object)];
    // The identity copies, so stored vertices come back bit for bit (-0 included).
    const Mat4 id = identityMatrix();
    if (std::memcmp(&instance.matrix, &id, sizeof id) == 0) {
        if (object.vertexCount > 0) std::memcpy(out, object.positions, sizeof(Vec3) * static_cast<size_t>(object.vertexCount));
        return;
    }
    for (int32_t v = 0; v < object.vertexCount; ++v) out[v] = transformPoint(instance.matrix, object.positions[v]);
}

// Starts from the camera's static values and replaces those that tracks drive. The index must be
// within the keyframer's cameras. A lens of 50 gives 2 * atan(0.36), about 39.6 degrees; a lens of
// 0 or less gives 45.
CameraView SceneEvaluation::camera(int32_t index) const {
    const SceneCamera& cam = model_->keyframer->cameras[index];
    CameraView view{fileToModel(cam.position), fileToModel(cam.target), cam.roll,
                    cam.lens > 0 ? 2.0f * std::atan(18.0f / cam.lens) * 57.29578f : 45.0f};
    const int32_t node = cameraNode_.empty() ? -1 : cameraNode_[static_cast<size_t>(index)];
    const int32_t target = targetNode_.empty() ? -1 : targetNode_[static_cast<size_t>(index)];
    const KeyframerNode* nodes = model_->keyframer->nodes;
    auto place = [&](int32_t n) {
        const Mat4& w = world_[static_cast<size_t>(n)];
        return fileToModel({w.m[12], w.m[13], w.m[14]});
    };
    // Only the translation of the node's matrix is used, and only if the node has position keys;
    // otherwise the static point stays, even when a parent moves.
    if (node >= 0 && nodes[node].position.keyCount > 0) view.eye = place(node);
    if (target >= 0 && nodes[target].position.keyCount > 0) view.target = place(target);
    // The frame of the last evaluation is the one the node matrices hold.
    if (node >= 0) {
        // trackValue writes nothing for a track without keys, so starting from the static values
        // keeps them.
        float roll = view.roll, fov = view.fieldOfView;
        trackValue(nodes[node].roll, frame_, 1, &roll);
        trackValue(nodes[node].fov, frame_, 1, &fov);
        view.roll = roll;
        view.fieldOfView = fov;
    }
    return view;
}

// Counts placements rather than objects, so a mesh kept under two nodes counts twice; frozen
// placements are included.
int32_t SceneEvaluation::keptAsStoredCount() const {
    int32_t n = 0;
    for (const Placement& p : placements_) n += p.keptAsStored ? 1 : 0;
    return n;
}
