// SPDX-License-Identifier: MIT
// scene-poses FILE...: how many object nodes of the files' keyframers give back the stored
// vertices at the file's current frame with a rotation key's angle taken each way, and how
// many meshes have a mirrored mesh matrix. The measurement behind the angle convention.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "import3ds/keyframer.h"
#include "import3ds/model_importer.h"
#include "scene3ds/scene_evaluation.h"

using namespace import3ds;

namespace {

// Object nodes naming a mesh whose drawn vertices equal the stored ones at the current
// frame, before any correction: the raw convention under test.
int agreeing(const Model& model, AngleSense sense, int& nodes) {
    const Keyframer& kf = *model.keyframer;
    SceneEvaluation scene;
    scene.prepare(model, sense);
    scene.evaluate(static_cast<float>(kf.currentFrame));
    int agree = 0;
    nodes = 0;
    for (int32_t i = 0; i < kf.nodeCount; ++i) {
        const KeyframerNode& node = kf.nodes[i];
        if (node.kind != NodeKind::Object || node.target < 0) continue;
        ++nodes;
        Mat4 mesh = identityMatrix();
        if (const MeshMatrix* mm = findMeshMatrix(kf, node.target))
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r) mesh.m[4 * c + r] = mm->axes[c][r];
        Mat4 inverse;
        if (!invertAffine(mesh, inverse)) continue;
        const Mat4 drawn = multiply(multiply(scene.nodeMatrix(i), translation({-node.pivot.x, -node.pivot.y, -node.pivot.z})), inverse);
        if (givesStoredPose(drawn, meshSize(model.objects[static_cast<size_t>(node.target)]))) ++agree;
    }
    return agree;
}

}  // namespace

// Instances whose matrix at the current frame is exactly the identity (drawn as stored).
int exactlyStored(const Model& model, int& instances) {
    SceneEvaluation scene;
    scene.prepare(model);
    const Mat4 id = identityMatrix();
    int exact = 0;
    for (const SceneInstance& i : scene.instances()) {
        ++instances;
        if (std::memcmp(&i.matrix, &id, sizeof id) == 0) ++exact;
    }
    return exact;
}

int main(int argc, char** argv) {
    int files = 0, nodes = 0, stored = 0, negated = 0, mirrored = 0, instances = 0, exact = 0;
    for (int a = 1; a < argc; ++a) {
        Model model;
        ModelImporter importer;
        importer.setLog(nullptr);
        importer.setKeepKeyframer(true);
        importer.importFile(model, argv[a]);
        if (model.keyframer && model.keyframer->hasBlock) {
            ++files;
            int n = 0;
            const int s = agreeing(model, AngleSense::Stored, n);
            const int g = agreeing(model, AngleSense::Negated, n);
            nodes += n;
            exact += exactlyStored(model, instances);
            stored += s;
            negated += g;
            std::printf("%s: %d object nodes, %d agree with the angle as stored, %d with it negated\n", argv[a], n, s, g);
        }
        if (model.keyframer)
            for (int32_t i = 0; i < model.keyframer->meshMatrixCount; ++i) {
                Mat4 m = identityMatrix();
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r) m.m[4 * c + r] = model.keyframer->meshMatrices[i].axes[c][r];
                if (determinant3(m) < 0) ++mirrored;
            }
        freeModelArrays(model);
    }
    std::printf("%d files with a keyframer, %d object nodes: %d at their stored pose with the angle as stored, "
                "%d with it negated; %d mirrored mesh matrices\n",
                files, nodes, stored, negated, mirrored);
    std::printf("at the current frame %d of %d instances draw exactly their stored vertices\n", exact, instances);
    return 0;
}
