// SPDX-License-Identifier: MIT
#include "convert3ds/scene_checks.h"

#include <cctype>
#include <cmath>

using namespace import3ds;

namespace {

// Looks for breaches of the rules a finished scene and its glTF JSON must keep, and returns a
// constant message for the first one found, or null. convertedSceneProblem hands each object to
// objectProblem, then goes through looks, nodes, animation, cameras and lights. The order matters:
// sizes, offsets and indices are tested before anything is read through them. gltfDocumentProblem
// works separately, on the JSON text alone. Nothing passed in is changed.
bool finite(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

const char* objectProblem(const PreparedObject& object) {
    // An object without primitives draws nothing, so its other fields are not looked at.
    if (object.primitives.empty()) return nullptr;
    const size_t n = object.vertexCount;
    if (n == 0) return "a mesh without vertices";
    const size_t size = object.data.size();
    if (object.positionOffset % 4 || object.normalOffset % 4 || object.texCoordOffset % 4) return "an unaligned array";
    // Three floats per vertex are 12 bytes and two are 8. These tests must stay ahead of the loops
    // below, which read the arrays through the same offsets.
    if (object.positionOffset + 12 * n > size || object.normalOffset + 12 * n > size) return "vertices past the block";
    if (object.hasTexCoords && object.texCoordOffset + 8 * n > size) return "texture coordinates past the block";
    if (!finite(object.positions(), 3 * n) || !finite(object.normals(), 3 * n)) return "a position or normal not finite";
    if (object.hasTexCoords && !finite(object.texCoords(), 2 * n)) return "a texture coordinate not finite";
    for (size_t v = 0; v < n; ++v) {
        const float* m = object.normals() + 3 * v;
        // The tolerance leaves room for rounding to float when the normal was normalised.
        if (std::fabs(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) - 1.0f) > 1e-4f) return "a normal not of unit length";
    }
    for (int axis = 0; axis < 3; ++axis) {
        float lo = object.positions()[axis];
        float hi = lo;
        for (size_t v = 0; v < n; ++v) {
            lo = std::fmin(lo, object.positions()[3 * v + static_cast<size_t>(axis)]);
            hi = std::fmax(hi, object.positions()[3 * v + static_cast<size_t>(axis)]);
        }
        // The comparison is exact on purpose: prepareObject takes the bounds from these same
        // floats, so any difference means one of them changed afterwards.
        if (lo != object.minPosition[axis] || hi != object.maxPosition[axis]) return "bounds that differ from the positions";
    }
    for (const PreparedPrimitive& p : object.primitives) {
        if (p.indexCount == 0 || p.indexCount % 3 != 0) return "a primitive that is not whole triangles";
        if (p.indexBytes != 1 && p.indexBytes != 2 && p.indexBytes != 4) return "an index width glTF has not";
        if (p.indexOffset % 4 || p.indexOffset + size_t{p.indexBytes} * p.indexCount > size) return "indices past the block";
        // The restart value depends on the width: 255 is an ordinary index in two bytes but not in
        // one.
        const uint64_t restart = p.indexBytes == 1 ? 0xFF : (p.indexBytes == 2 ? 0xFFFF : 0xFFFFFFFFu);
        for (size_t k = 0; k < p.indexCount; ++k) {
            const uint32_t i = object.index(p, k);
            if (i >= n) return "an index past the vertices";
            if (i == restart) return "an index that is the restart value";
        }
    }
    return nullptr;
}

}  // namespace

const char* convertedSceneProblem(const ConvertedScene& scene) {
    for (const PreparedObject& object : scene.objects) {
        if (const char* problem = objectProblem(object)) return problem;
        for (const PreparedPrimitive& p : object.primitives) {
            // Only the upper end is tested, because -1 stands for no material; the image, node,
            // camera and light references below follow the same rule.
            if (p.materialIndex >= static_cast<int32_t>(scene.looks.size())) return "a primitive naming no material";
        }
    }
    for (const OutputMaterial& look : scene.looks) {
        if (look.image >= static_cast<int32_t>(scene.textures.images.size())) return "a material naming no image";
        if (!finite(look.baseColor, 4) || !finite(look.emissive, 3)) return "a material colour not finite";
        if (!std::isfinite(look.roughness) || look.roughness < 0 || look.roughness > 1) return "a roughness outside 0..1";
    }
    const SceneGraph& graph = scene.graph;
    for (size_t n = 0; n < graph.nodes.size(); ++n) {
        const GraphNode& node = graph.nodes[n];
        // A parent must come earlier in the list, so node 3 may name 0, 1 or 2, or a negative
        // number for none. This rules out cycles and self-parents as well.
        if (node.parent >= static_cast<int32_t>(n)) return "a node before its parent";
        if (node.object >= static_cast<int32_t>(scene.objects.size())) return "a node naming no object";
        if (node.camera >= static_cast<int32_t>(graph.cameras.size())) return "a node naming no camera";
        if (node.light >= static_cast<int32_t>(graph.lights.size())) return "a node naming no light";
        if (!finite(node.translation, 3) || !finite(node.rotation, 4) || !finite(node.scale, 3) || !finite(node.matrix, 16)) {
            return "a node transform not finite";
        }
        const float* q = node.rotation;
        // The rotation counts only when the node is not in matrix form. The squared length is
        // compared, which near 1 differs from 1 by about twice the error in length.
        if (!node.matrixForm && std::fabs(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] - 1.0f) > 1e-4f) {
            return "a rotation that is not a unit quaternion";
        }
    }
    for (size_t t = 1; t < graph.times.size(); ++t) {
        // Written as a negated comparison so that a NaN time fails along with equal or falling
        // ones.
        if (!(graph.times[t] > graph.times[t - 1])) return "animation times not increasing";
    }
    const size_t samples = graph.times.size();
    for (const GraphChannel& c : graph.channels) {
        if (c.node < 0 || c.node >= static_cast<int32_t>(graph.nodes.size())) return "a channel naming no node";
        // glTF does not let an animation target a node that carries a matrix. The index was tested
        // on the line above, so the lookup is in range.
        if (graph.nodes[static_cast<size_t>(c.node)].matrixForm) return "an animated node with a matrix";
        // Every time needs three translation, four rotation and three scale values: 10 times need
        // 30, 40 and 30 floats.
        if (c.translations.size() != 3 * samples || c.rotations.size() != 4 * samples || c.scales.size() != 3 * samples) {
            return "a channel whose samples differ from its times";
        }
        if (!finite(c.translations.data(), c.translations.size()) || !finite(c.rotations.data(), c.rotations.size()) ||
            !finite(c.scales.data(), c.scales.size())) {
            return "an animation sample not finite";
        }
    }
    for (const GraphCamera& camera : graph.cameras) {
        // The negated comparisons also catch NaN. The field of view is in radians and has to stay
        // below a half turn.
        if (!(camera.yfov > 0) || !(camera.yfov < 3.1416f) || !(camera.znear > 0) || !(camera.aspectRatio > 0)) {
            return "a camera glTF does not allow";
        }
    }
    for (const GraphLight& light : graph.lights) {
        // The inner cone must be strictly smaller than the outer, and the outer at most a quarter
        // turn, pi / 2.
        if (light.spot && !(light.innerCone >= 0 && light.innerCone < light.outerCone && light.outerCone <= 1.5707964f)) {
            return "spot cone angles glTF does not allow";
        }
    }
    return nullptr;
}

const char* gltfDocumentProblem(const std::string& document) {
    // The empty test comes first because front and back need at least one character. This is a
    // scan and not a parser: brackets and commas inside the braces are not matched.
    if (document.empty() || document.front() != '{' || document.back() != '}') return "not a JSON object";
    // Outside its strings a JSON text holds only punctuation, numbers and the words true,
    // false and null, and a number's only letter is its exponent's e. Any other word there
    // is a number that printf wrote as nan or inf. Inside strings (names) anything goes.
    bool inString = false;
    for (size_t i = 0; i < document.size(); ++i) {
        const char c = document[i];
        if (inString) {
            if (c == '\\') {
                // Skipping the next character keeps an escaped quote from ending the string, and
                // makes the second of two backslashes plain text.
                ++i;  // the escaped character, a quote among them
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < document.size() && std::isalpha(static_cast<unsigned char>(document[end]))) ++end;
            // The whole run of letters is judged at once: "1e-5" yields "e" and passes, "-nan"
            // yields "nan" and does not.
            const std::string word = document.substr(i, end - i);
            if (word != "true" && word != "false" && word != "null" && word != "e" && word != "E") {
                return "a number that is not finite";
            }
            // The loop's own ++i then lands on the first character after the word.
            i = end - 1;
        }
    }
    return inString ? "a string that does not end" : nullptr;
}
