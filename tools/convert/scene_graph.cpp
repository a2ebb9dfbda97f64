// SPDX-License-Identifier: MIT
#include "convert3ds/scene_graph.h"

#include <cmath>
#include <cstring>

#include "import3ds/keyframer.h"
#include "scene3ds/scene_evaluation.h"

using namespace import3ds;

namespace {

// (x, y, z) -> (x, z, -y), the importer's turn from file to model coordinates.
Mat4 modelFromFile() {
    // Matrices are stored by columns, with the translation in m[12..14]. m[4..6] says where y goes
    // and m[8..10] where z goes, so file y turns into model -z and file z into model y.
    Mat4 c = identityMatrix();
    c.m[5] = 0;
    c.m[6] = -1;
    c.m[9] = 1;
    c.m[10] = 0;
    return c;
}

// The inverse of modelFromFile, and for a pure rotation also its transpose. Model (1, 2, 3)
// becomes file (1, -3, 2), and modelFromFile takes that back to (1, 2, 3). The two must be changed
// together.
Mat4 fileFromModel() {
    Mat4 c = identityMatrix();
    c.m[5] = 0;
    c.m[6] = 1;
    c.m[9] = -1;
    c.m[10] = 0;
    return c;
}

// Restates a transform of model coordinates for file coordinates: the point is turned into model
// axes, transformed, and turned back.
Mat4 toFile(const Mat4& model) { return multiply(fileFromModel(), multiply(model, modelFromFile())); }

// The same turn as fileFromModel, for a single point.
Vec3 fileOf(const Vec3& model) { return {model.x, -model.z, model.y}; }

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// Rotation matrix (columns c0, c1, c2, orthonormal) to a unit quaternion (x, y, z, w).
void quaternionOf(const float c0[3], const float c1[3], const float c2[3], float q[4]) {
    // The names are row then column, while the arguments are columns: m10 is the second entry of
    // c0.
    const float m00 = c0[0], m10 = c0[1], m20 = c0[2];
    const float m01 = c1[0], m11 = c1[1], m21 = c1[2];
    const float m02 = c2[0], m12 = c2[1], m22 = c2[2];
    const float trace = m00 + m11 + m22;
    float x, y, z, w;
    // Each branch takes the square root for a component that is well away from zero and divides by
    // it to get the others. For the identity the trace is 3, s is 4 and w is 1.
    if (trace > 0) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        w = 0.25f * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        w = (m21 - m12) / s;
        x = 0.25f * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25f * s;
        z = (m12 + m21) / s;
    } else {
        // A half turn about z has the diagonal -1, -1, 1 and a trace of -1, so it ends here: s is
        // 4, z is 1 and w is 0. Dividing by w would have failed.
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25f * s;
    }
    // The columns are only checked to be orthogonal within a tolerance, so the result is brought
    // to unit length once more.
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    q[0] = x / n;
    q[1] = y / n;
    q[2] = z / n;
    q[3] = w / n;
}

bool finiteMatrix(const Mat4& a) {
    for (const float v : a.m)
        if (!std::isfinite(v)) return false;
    return true;
}

// Splits an affine matrix into translation, rotation and scale (a mirror goes into the x
// scale). False when it holds a shear or is singular: it then stays a matrix.
bool decompose(const Mat4& a, float t[3], float q[4], float s[3]) {
    // A false return can leave the outputs partly written, so a caller that needs them must fill
    // in all three itself, as the animation sampling does.
    if (!finiteMatrix(a)) return false;
    t[0] = a.m[12];
    t[1] = a.m[13];
    t[2] = a.m[14];
    float c[3][3];
    for (int k = 0; k < 3; ++k) {
        // The length of a column is the scale along that axis, and the column divided by it is the
        // rotated axis.
        s[k] = length3(a.m[4 * k], a.m[4 * k + 1], a.m[4 * k + 2]);
        // The negated test refuses a NaN as well as a collapsed axis. The second test refuses a
        // length whose squares overflowed.
        if (!(s[k] > 1e-20f) || !std::isfinite(s[k])) return false;
        for (int r = 0; r < 3; ++r) c[k][r] = a.m[4 * k + r] / s[k];
    }
    // A quaternion cannot hold a mirror. Negating both the x scale and the x column leaves their
    // product as it was: scales 1, -1, 1 become a half turn about z with scales -1, 1, 1.
    if (determinant3(a) < 0) {
        s[0] = -s[0];
        for (int r = 0; r < 3; ++r) c[0][r] = -c[0][r];
    }
    // Orthogonal columns, or the matrix has a shear.
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            const float dot = c[i][0] * c[j][0] + c[i][1] * c[j][1] + c[i][2] * c[j][2];
            // The columns have unit length here, so this is the cosine between them; 1e-4 allows
            // about 0.006 degrees away from a right angle.
            if (std::fabs(dot) > 1e-4f) return false;
        }
    }
    quaternionOf(c[0], c[1], c[2], q);
    return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

bool finiteValues(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Values past float's range (a hostile file's huge tracks) leave a node at the identity and
// its animation at its first good sample; the count goes to the report.
int32_t keepFinite(SceneGraph& graph) {
    int32_t replaced = 0;
    for (GraphNode& node : graph.nodes) {
        if (finiteValues(node.translation, 3) && finiteValues(node.rotation, 4) && finiteValues(node.scale, 3) &&
            finiteValues(node.matrix, 16)) {
            continue;
        }
        // A default GraphNode supplies the identity. All four parts are reset together, so that no
        // finite remainder of the broken transform stays behind.
        const GraphNode reset;
        std::memcpy(node.translation, reset.translation, sizeof node.translation);
        std::memcpy(node.rotation, reset.rotation, sizeof node.rotation);
        std::memcpy(node.scale, reset.scale, sizeof node.scale);
        std::memcpy(node.matrix, reset.matrix, sizeof node.matrix);
        ++replaced;
    }
    // Channels come after the nodes because a non-finite sample is replaced by its node's static
    // transform, which has to be finite by then.
    for (GraphChannel& channel : graph.channels) {
        const GraphNode& node = graph.nodes[static_cast<size_t>(channel.node)];
        const size_t samples = graph.times.size();
        for (size_t k = 0; k < samples; ++k) {
            // The sample arrays must already hold an entry for every time, three, four and three
            // floats each.
            float* t = &channel.translations[3 * k];
            float* q = &channel.rotations[4 * k];
            float* s = &channel.scales[3 * k];
            // One non-finite value replaces the whole sample, keeping its translation, rotation
            // and scale consistent with each other.
            if (finiteValues(t, 3) && finiteValues(q, 4) && finiteValues(s, 3)) continue;
            std::memcpy(t, node.translation, 3 * sizeof(float));
            std::memcpy(q, node.rotation, 4 * sizeof(float));
            std::memcpy(s, node.scale, 3 * sizeof(float));
            ++replaced;
        }
    }
    return replaced;
}

void setLocal(GraphNode& node, const Mat4& local) {
    // Separate translation, rotation and scale are preferred, since only those can be animated;
    // the matrix is the fallback for a shear or a collapsed axis.
    if (decompose(local, node.translation, node.rotation, node.scale)) {
        node.matrixForm = false;
        return;
    }
    node.matrixForm = true;
    std::memcpy(node.matrix, local.m, sizeof node.matrix);
    // decompose also refuses non-finite input, and such a matrix is replaced by the identity here.
    if (!finiteMatrix(local)) std::memcpy(node.matrix, identityMatrix().m, sizeof node.matrix);
}

// A node at `eye` looking at `target` (file coordinates, z up), turned by `roll` degrees:
// glTF cameras and spot lights look along their -z with +y up.
void lookAt(GraphNode& node, Vec3 eye, Vec3 target, float roll) {
    if (!std::isfinite(eye.x) || !std::isfinite(eye.y) || !std::isfinite(eye.z)) eye = {0, 0, 0};
    // Without a usable target the view goes along +y. For a very large eye.y, adding 1 changes
    // nothing in a float; the zero length that follows is dealt with below.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) target = {eye.x, eye.y + 1, eye.z};
    float f[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    float n = length3(f[0], f[1], f[2]);
    // Eye and target in the same place give no direction, so +y is used; the negated test takes a
    // NaN length the same way.
    if (!(n > 1e-20f)) {
        f[0] = 0, f[1] = 1, f[2] = 0;
        n = 1;
    }
    // Both points can be finite while their difference, or its square, is not.
    if (!std::isfinite(n)) {
        f[0] = 0, f[1] = 1, f[2] = 0;
        n = 1;
    }
    for (float& v : f) v /= n;
    // The node's z axis points backwards, away from the target, because the view goes along -z.
    const float zc[3] = {-f[0], -f[1], -f[2]};
    float up[3] = {0, 0, 1};
    // Within about 2.6 degrees of straight up or down, z is too close to the view axis for the
    // cross product below to give a stable x axis, so +y serves as up.
    if (std::fabs(f[2]) > 0.999f) up[0] = 0, up[1] = 1, up[2] = 0;
    // x is up cross z, scaled to unit length. Looking along +y gives z = (0, -1, 0) and x = (1, 0,
    // 0), and the y axis below comes out as (0, 0, 1).
    float xc[3] = {up[1] * zc[2] - up[2] * zc[1], up[2] * zc[0] - up[0] * zc[2], up[0] * zc[1] - up[1] * zc[0]};
    const float xn = length3(xc[0], xc[1], xc[2]);
    for (float& v : xc) v /= xn;
    // z and x are perpendicular unit vectors, so this product needs no normalising.
    float yc[3] = {zc[1] * xc[2] - zc[2] * xc[1], zc[2] * xc[0] - zc[0] * xc[2], zc[0] * xc[1] - zc[1] * xc[0]};
    if (roll != 0.0f && std::isfinite(roll)) {
        const float a = roll * 3.14159265f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        float x2[3], y2[3];
        // Turns x towards y about the view axis. Both new axes need both old ones, hence the
        // temporaries.
        for (int k = 0; k < 3; ++k) {
            x2[k] = c * xc[k] + s * yc[k];
            y2[k] = -s * xc[k] + c * yc[k];
        }
        std::memcpy(xc, x2, sizeof xc);
        std::memcpy(yc, y2, sizeof yc);
    }
    quaternionOf(xc, yc, zc, node.rotation);
    // The identity rotation is the last resort, so the node has a usable rotation whatever came
    // in.
    if (!finiteValues(node.rotation, 4)) {
        node.rotation[0] = node.rotation[1] = node.rotation[2] = 0;
        node.rotation[3] = 1;
    }
    node.translation[0] = eye.x;
    node.translation[1] = eye.y;
    node.translation[2] = eye.z;
}

std::string nodeName(const KeyframerNode& node) {
    // The instance name is appended so that several instances of one object can be told apart:
    // "Box" with instance "left" gives "Box.left".
    if (node.instance[0] != '\0') return std::string(node.name) + "." + node.instance;
    return node.name;
}

void finish(SceneGraph& graph) {
    // Nodes and samples are counted together, and the note is added only when something was
    // replaced. buildSceneGraph calls this on both of its ways out.
    if (const int32_t replaced = keepFinite(graph)) {
        graph.approximated.push_back(std::to_string(replaced) + " node transforms or samples past float's range, set to the identity");
    }
}

// Used when there is no keyframer hierarchy to follow: every object becomes a root node with the
// default transform, so its vertices appear as stored.
void flatGraph(const Model& model, SceneGraph& graph) {
    for (int32_t o = 0; o < model.objectCount; ++o) {
        GraphNode node;
        node.name = model.objects[static_cast<size_t>(o)].name;
        node.object = o;
        graph.nodes.push_back(node);
    }
}

}  // namespace

// Evaluates the keyframer at one static frame and adds, in this order, a node per mesh-bearing
// keyframer node, a holder node per mesh instance, the animation channels, then cameras and
// lights. Later steps refer to earlier nodes by their index in graph.nodes, so nodes are only ever
// appended. The result is built in `graph`, which is cleared first.
void buildSceneGraph(const Model& model, const GraphSettings& settings, SceneGraph& graph) {
    graph = SceneGraph();
    const Keyframer* kf = model.keyframer;
    SceneEvaluation scene;
    // The null test comes first because prepare works from the keyframer. When one exists but
    // gives no nodes, the objects are listed flat and the cameras and lights below are still
    // added.
    if (kf == nullptr || !scene.prepare(model) || kf->nodeCount == 0) {
        flatGraph(model, graph);
    } else {
        const float frame = settings.atFrame ? settings.frame : static_cast<float>(scene.currentFrame());
        // Node matrices, instances and cameras are read from the scene as last evaluated, so this
        // has to come before any of them.
        scene.evaluate(frame);
        // One graph node per keyframer node, parents first (the safety pass made the tree
        // acyclic; nodes may name later parents, so they are placed in depth order).
        std::vector<int32_t> graphOf(static_cast<size_t>(kf->nodeCount), -1);
        std::vector<int32_t> depth(static_cast<size_t>(kf->nodeCount), 0);
        int32_t deepest = 0;
        for (int32_t i = 0; i < kf->nodeCount; ++i) {
            int32_t d = 0;
            // The bound on d ends the walk after nodeCount + 1 steps even if the parents formed a
            // loop.
            for (int32_t p = kf->nodes[i].parent; p >= 0 && d <= kf->nodeCount; p = kf->nodes[p].parent) ++d;
            depth[static_cast<size_t>(i)] = d;
            deepest = d > deepest ? d : deepest;
        }
        std::vector<int32_t> order;
        // Collects the nodes level by level, by index within a level. Parents 2, -1, 1 give depths
        // 2, 0, 1 and the order 1, 2, 0.
        for (int32_t d = 0; d <= deepest; ++d)
            for (int32_t i = 0; i < kf->nodeCount; ++i)
                if (depth[static_cast<size_t>(i)] == d) order.push_back(i);
        // Takes the parent's world matrix out of the node's own, leaving the transform relative to
        // the parent. It reads the last evaluated frame, so evaluate must come first. A parent
        // that cannot be inverted, such as one scaled to zero, counts as the identity.
        auto localOf = [&](int32_t i) {
            const KeyframerNode& node = kf->nodes[i];
            Mat4 parentInverse = identityMatrix();
            if (node.parent >= 0 && !invertAffine(scene.nodeMatrix(node.parent), parentInverse)) parentInverse = identityMatrix();
            return multiply(parentInverse, scene.nodeMatrix(i));
        };
        // Camera, target, light and ambient nodes give no node of their own: the cameras and
        // lights are placed below from their evaluated views; their children hang from the root.
        auto placesMesh = [&](int32_t i) { return kf->nodes[i].kind == NodeKind::Object; };
        for (const int32_t i : order) {
            const KeyframerNode& node = kf->nodes[i];
            if (!placesMesh(i)) continue;
            GraphNode g;
            g.name = nodeName(node);
            // A parent that got no graph node still has -1 in graphOf, so the child becomes a
            // root. Depth order guarantees that a parent's entry is already set when its children
            // arrive.
            g.parent = node.parent >= 0 ? graphOf[static_cast<size_t>(node.parent)] : -1;
            // A root has no parent transform in the graph to build on, so it takes its whole world
            // matrix; this matters for a child of a camera or light node.
            setLocal(g, g.parent >= 0 ? localOf(i) : scene.nodeMatrix(i));
            // The index is noted before the push, when the size is still the position the node
            // will get.
            graphOf[static_cast<size_t>(i)] = static_cast<int32_t>(graph.nodes.size());
            graph.nodes.push_back(g);
        }
        // Each instance's mesh hangs below its node through the fixed matrix from stored
        // vertices to the node's space; objects no node names go under the root as stored.
        int32_t kept = 0;
        for (const SceneInstance& instance : scene.instances()) {
            // Nothing would be drawn for an object without faces, and skipping it here also keeps
            // it out of the `kept` count.
            if (model.objects[static_cast<size_t>(instance.object)].faceCount <= 0) continue;
            GraphNode holder;
            holder.name = model.objects[static_cast<size_t>(instance.object)].name;
            holder.object = instance.object;
            // The instance matrix acts on model coordinates, while the prepared vertices are in
            // file axes.
            const Mat4 placement = toFile(instance.matrix);
            if (instance.node >= 0 && graphOf[static_cast<size_t>(instance.node)] >= 0) {
                holder.parent = graphOf[static_cast<size_t>(instance.node)];
                Mat4 worldInverse;
                if (!invertAffine(scene.nodeMatrix(instance.node), worldInverse)) worldInverse = identityMatrix();
                // With the inverse of the node's world matrix in front, node times holder gives
                // `placement` again at the static frame. When the node is animated, the mesh
                // follows it through this fixed offset.
                setLocal(holder, multiply(worldInverse, placement));
            } else {
                setLocal(holder, placement);
            }
            if (instance.keptAsStored) ++kept;
            graph.nodes.push_back(holder);
        }
        if (kept > 0) {
            graph.approximated.push_back(std::to_string(kept) +
                                         " instances whose keyframer pose differs from the stored vertices: drawn as stored");
        }
        // Animation: every node's own transform resampled at the frames of the segment.
        if (scene.animated() && settings.fps > 0.0f) {
            const int32_t first = scene.firstFrame();
            // A segment that ends before it starts is treated as the single frame `first`.
            const int32_t last = scene.lastFrame() > first ? scene.lastFrame() : first;
            // Taken in 64 bits, because the difference of two 32-bit frame numbers may not fit in
            // 32.
            const int64_t span = int64_t{last} - first;
            // The smallest simple step that keeps the count within maxSamples, which must not be
            // zero. A span of 99 with a limit of 100 gives step 1 and 100 samples; a span of 100
            // with a limit of 50 gives step 3 and 34 samples, at 0, 3, up to 99.
            const int64_t step = span / settings.maxSamples + 1;
            std::vector<int32_t> moving;
            for (const int32_t i : order) {
                const KeyframerNode& node = kf->nodes[i];
                // A track with a single key is constant and already in the static transform, so
                // only nodes with two or more keys on some track get a channel.
                if (placesMesh(i) && (node.position.keyCount > 1 || node.rotation.keyCount > 1 || node.scale.keyCount > 1)) {
                    moving.push_back(i);
                }
            }
            // Channels are made in the order of `moving`, so that one index c serves both lists in
            // the sampling loop.
            for (const int32_t i : moving) {
                GraphChannel channel;
                channel.node = graphOf[static_cast<size_t>(i)];
                graph.channels.push_back(channel);
            }
            bool sheared = false;
            for (int64_t f = first; f <= last; f += step) {
                scene.evaluate(static_cast<float>(f));
                // Times are seconds from the start of the segment: at 30 frames per second, frame
                // 15 of a segment starting at 0 is 0.5.
                graph.times.push_back(static_cast<float>(f - first) / settings.fps);
                for (size_t c = 0; c < moving.size(); ++c) {
                    float t[3], q[4], s[3];
                    const int32_t i = moving[c];
                    // The same choice as for the static node, so that the samples are relative to
                    // the same parent.
                    const Mat4 local = graph.nodes[static_cast<size_t>(graph.channels[c].node)].parent >= 0
                                           ? localOf(i)
                                           : scene.nodeMatrix(i);
                    if (!decompose(local, t, q, s)) {
                        sheared = true;
                        const GraphNode& g = graph.nodes[static_cast<size_t>(graph.channels[c].node)];
                        // The static values stand in for a frame that cannot be split, so the
                        // channel still gets one sample per time.
                        std::memcpy(t, g.translation, sizeof t);
                        std::memcpy(q, g.rotation, sizeof q);
                        std::memcpy(s, g.scale, sizeof s);
                    }
                    GraphChannel& channel = graph.channels[c];
                    // Neighbouring quaternions on the same side, so that interpolation takes the short way.
                    const size_t n = channel.rotations.size();
                    if (n >= 4) {
                        // q and -q are the same rotation. A negative dot product with the sample
                        // stored before means the two lie on opposite sides, and negating the new
                        // one brings it near; each sample is compared with one already adjusted.
                        const float dot = q[0] * channel.rotations[n - 4] + q[1] * channel.rotations[n - 3] +
                                          q[2] * channel.rotations[n - 2] + q[3] * channel.rotations[n - 1];
                        if (dot < 0)
                            for (float& v : q) v = -v;
                    }
                    channel.translations.insert(channel.translations.end(), t, t + 3);
                    channel.rotations.insert(channel.rotations.end(), q, q + 4);
                    channel.scales.insert(channel.scales.end(), s, s + 3);
                }
            }
            // Animated nodes need translation, rotation and scale, not a matrix.
            for (const GraphChannel& channel : graph.channels) graph.nodes[static_cast<size_t>(channel.node)].matrixForm = false;
            if (step > 1) graph.approximated.push_back("animation sampled every " + std::to_string(step) + " frames");
            if (sheared) graph.approximated.push_back("sheared node transforms in the animation");
            graph.approximated.push_back("animation tracks resampled at every frame, interpolated linearly");
            // Sampling left the scene at its last sampled frame. Going back to the static frame is
            // needed before the cameras are read below.
            scene.evaluate(frame);
        }
    }
    // Cameras and lights come from the keyframer, so without one only the flat list is left to
    // finish.
    if (kf == nullptr) {
        finish(graph);
        return;
    }
    // Cameras at the static frame, lights as the editor places them.
    for (int32_t c = 0; c < scene.cameraCount(); ++c) {
        const CameraView view = scene.camera(c);
        GraphCamera camera;
        camera.name = kf->cameras[c].name;
        const float aspect = 1.5f;  // a 36 x 24 mm frame
        float hfov = view.fieldOfView * 3.14159265f / 180.0f;
        // Keeps the angle clear of 0 and pi, where the tangent below would vanish or run away.
        // Anything else, NaN included, becomes 0.8 radians, about 46 degrees.
        if (!(hfov > 0.001f && hfov < 3.1f)) hfov = 0.8f;
        // The view gives a horizontal angle and glTF wants the vertical one. It is the tangents of
        // the half angles that differ by the aspect ratio, not the angles: 0.8 radians across
        // gives about 0.55 upwards.
        camera.yfov = 2.0f * std::atan(std::tan(hfov / 2.0f) / aspect);
        camera.aspectRatio = aspect;
        GraphNode node;
        node.name = camera.name;
        node.camera = static_cast<int32_t>(graph.cameras.size());
        // Camera views are in model coordinates and are turned to file axes here. The light
        // positions below go in without that turn.
        lookAt(node, fileOf(view.eye), fileOf(view.target), view.roll);
        graph.cameras.push_back(camera);
        graph.nodes.push_back(node);
    }
    for (int32_t l = 0; l < kf->lightCount; ++l) {
        const SceneLight& source = kf->lights[l];
        // A light that is switched off is left out of the graph but named in the report.
        if (source.off) {
            graph.dropped.push_back("light \"" + std::string(source.name) + "\" (switched off)");
            continue;
        }
        GraphLight light;
        light.name = source.name;
        light.spot = source.spot;
        // Each channel is held to 0..1, and one that is not finite becomes 1.
        for (int k = 0; k < 3; ++k) light.color[k] = std::isfinite(source.color[k]) ? std::fmin(std::fmax(source.color[k], 0.0f), 1.0f) : 1.0f;
        GraphNode node;
        node.name = light.name;
        node.light = static_cast<int32_t>(graph.lights.size());
        if (source.spot) {
            // Turns a full cone angle in degrees into a half angle in radians: 45 gives about
            // 0.393.
            const float half = 3.14159265f / 360.0f;
            // The limits below raise a tiny positive angle to 0.001 and turn zero, a negative
            // angle, NaN or anything past a quarter turn into pi / 2.
            float outer = source.falloff * half;
            float inner = source.hotspot * half;
            // glTF wants 0 <= inner < outer <= pi / 2.
            if (!(outer > 0.001f) || outer > 1.5707963f) outer = !(outer > 0.001f) && outer > 0.0f ? 0.001f : 1.5707963f;
            // Runs after the outer angle is settled, since it compares with it. A hotspot of 50
            // inside a falloff of 45 gives 0.436 against 0.393 and falls back to 0.
            if (!(inner >= 0.0f) || inner >= outer) inner = 0.0f;
            light.innerCone = inner;
            light.outerCone = outer;
            lookAt(node, source.position, source.target, 0.0f);
        } else {
            // A light that is not a spot has no direction, so only its position is set; a
            // coordinate that is not finite becomes 0 without touching the other two.
            node.translation[0] = std::isfinite(source.position.x) ? source.position.x : 0.0f;
            node.translation[1] = std::isfinite(source.position.y) ? source.position.y : 0.0f;
            node.translation[2] = std::isfinite(source.position.z) ? source.position.z : 0.0f;
        }
        graph.lights.push_back(light);
        graph.nodes.push_back(node);
    }
    // Comes last so that the camera and light nodes are covered by the finite check too.
    finish(graph);
}
