// SPDX-License-Identifier: MIT
#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "import3ds/face_groups.h"
#include "import3ds/material_details.h"
#include "import3ds/keyframer.h"
#include "scene3ds/scene_evaluation.h"
#include "quoted_text.h"
#include "texture3ds/texture_lookup.h"

using namespace import3ds;

namespace {

// Prints an account of a model in a fixed order: file, import result, objects, materials, scene,
// totals, corrections. printSummary walks the model once and adds up the totals as it prints each
// object and material, so they can only come after both loops. Most helpers return a piece of a
// line as a string, while printMap, printDetails, printNodes and printScene write whole lines
// themselves. The model is only read, and the path serves both as a heading and as the starting
// point of the bitmap lookup.
std::string counted(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Where the texture layer finds the bitmap for the model at `path` (see texture_lookup.h):
// "(found)" for the file named exactly, beside the model; the path relative to the model's
// folder when found elsewhere or in another form; every place tried otherwise.
std::string bitmapPlace(const char* path, const Material& m, bool& found) {
    // strnlen keeps the read inside the field when the name fills it without a NUL.
    const std::string name(m.bitmapFile, strnlen(m.bitmapFile, sizeof m.bitmapFile));
    const TextureLookup lookup = findTexture(path, name);
    // An empty path is how the lookup says it found nothing. The flag goes back to the caller,
    // which counts the bitmaps found.
    found = !lookup.path.empty();
    if (found) {
        // For a bitmap named a.bmp, a relative path of a.bmp gives " (found)" and maps/a.bmp gives
        // " (found as maps/a.bmp)".
        return lookup.relative == name ? " (found)" : " (found as " + lookup.relative + ")";
    }
    std::string tried;
    for (const std::string& place : lookup.tried) tried += (tried.empty() ? "" : ", ") + place;
    return " (not found; tried " + (tried.empty() ? std::string("nothing: the name ends in a folder") : tried) + ")";
}

// %g drops trailing zeros and keeps six significant digits: 1.5 prints as 1.5, where
// std::to_string would give 1.500000. This is for reading, not for getting the exact float back.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// std::to_string takes each byte as an integer, so it prints 255 and not a character.
std::string rgb(const uint8_t (&c)[3]) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

// Gives the raw value in hex, then the names of the set bits in the order of the table. A bit that
// the table lacks still shows in the hex number.
std::string tilingWords(uint16_t tiling) {
    const struct {
        uint16_t bit;
        const char* word;
    } bits[] = {{MAP_DECAL, "decal"},         {MAP_MIRROR, "mirror"},           {MAP_NEGATIVE, "negative"},
                {MAP_NO_TILING, "no tiling"}, {MAP_SUMMED_AREA, "summed area"}, {MAP_ALPHA_SOURCE, "alpha source"}};
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04x", tiling);
    std::string words;
    for (const auto& b : bits)
        if (tiling & b.bit) words += (words.empty() ? "" : ", ") + std::string(b.word);
    return std::string(hex) + (words.empty() ? "" : " (" + words + ")");
}

// "      texture map "a.bmp" 100 %, tiling 0x0000, scale 1 1, offset 0 0, rotation 0"
void printMap(FILE* out, const char* what, const MapDetails& map) {
    // A map that the material lacks prints no line at all.
    if (!map.present) return;
    // The c_str() pointers belong to temporary strings that live until the end of this whole
    // statement, so they hold through the fprintf call but must not be kept beyond it.
    std::fprintf(out, "      %s %s %s %%, tiling %s, scale %s %s, offset %s %s, rotation %s\n", what,
                 quotedText(map.name, sizeof map.name).c_str(), number(map.percent).c_str(),
                 tilingWords(map.tiling).c_str(), number(map.uScale).c_str(), number(map.vScale).c_str(),
                 number(map.uOffset).c_str(), number(map.vOffset).c_str(), number(map.rotation).c_str());
}

void printDetails(FILE* out, const MaterialDetails* d) {
    // A null pointer is an accepted input: the material then gets this one line in place of its
    // details.
    if (!d) {
        std::fprintf(out, "      no details kept\n");
        return;
    }
    std::fprintf(out,
                 "      ambient %s, specular %s, shininess %s %% (strength %s %%), transparency %s %% (falloff %s "
                 "%%), self-illumination %s %%, %s, %s, shading %u\n",
                 rgb(d->ambient).c_str(), rgb(d->specular).c_str(), number(d->shininess).c_str(),
                 number(d->shininessStrength).c_str(), number(d->transparency).c_str(),
                 number(d->transparencyFalloff).c_str(), number(d->selfIllumination).c_str(),
                 d->twoSided ? "two-sided" : "one-sided",
                 d->wire ? ("wire " + number(d->wireSize)).c_str() : "solid", unsigned(d->shading));
    printMap(out, "texture map", d->textureMap);
    printMap(out, "opacity map", d->opacityMap);
    printMap(out, "specular map", d->specularMap);
}

// With three materials, index 1 adds the quoted name of the second one, -1 says that the group
// names no known material, and 3 says that there is no such material. The range is checked before
// the list is indexed.
std::string materialOf(const Model& model, const MeshObject& o) {
    std::string s = "material " + std::to_string(o.materialIndex);
    if (o.materialIndex >= 0 && static_cast<size_t>(o.materialIndex) < model.materials.size()) {
        const Material& m = model.materials[static_cast<size_t>(o.materialIndex)];
        s += " " + quotedText(m.name, sizeof m.name);
    } else if (o.materialIndex == -1) {
        s += " (its group names no known material)";
    } else {
        s += " (no such material)";
    }
    return s;
}

// Groups listed on an object's line; a file can hold millions (a 9-byte chunk each), and a
// summary stays a summary.
const int32_t LISTED_GROUPS = 16;

// The object's material groups as the file gives them, with their face counts, and
// whether its faces carry smoothing groups.
std::string groupsOf(const Model& model, const MeshObject& o) {
    // May be null, so each use below tests it first; a null pointer reads as "none" and "smoothing
    // groups: no".
    const FaceGroups* g = o.faceGroups;
    std::string s = "material groups:";
    for (int32_t i = 0; g && i < g->groupCount && i < LISTED_GROUPS; ++i) {
        const FaceGroup& group = g->groups[i];
        s += i ? ", " : " ";
        s += quotedText(group.name, sizeof group.name);
        if (group.materialIndex >= 0 && static_cast<size_t>(group.materialIndex) < model.materials.size()) {
            s += " (material " + std::to_string(group.materialIndex) + ")";
        } else {
            s += " (no known material)";
        }
        s += " " + counted(group.faceCount, "face", "faces");
    }
    if (!g || g->groupCount == 0) s += " none";
    // With 20 groups, the first 16 are listed and the line goes on with ", ... (20 groups in
    // all)".
    if (g && g->groupCount > LISTED_GROUPS) s += ", ... (" + std::to_string(g->groupCount) + " groups in all)";
    s += g && g->masks ? "; smoothing groups: yes" : "; smoothing groups: no";
    return s;
}

// Every non-empty result starts with a space because the caller prints it right after a colon. Two
// dropped faces and one cut count give " 2 faces dropped (vertex index out of range), 1 count cut
// to the records present".
std::string safetyLine(const SafetyReport& r) {
    std::string s;
    auto add = [&s](long long n, const std::string& text) {
        // Corrections that did not happen are left out; when all four are zero the string stays
        // empty and the line says "nothing".
        if (n == 0) return;
        s += s.empty() ? " " : ", ";
        s += text;
    };
    add(r.droppedFaces, counted(r.droppedFaces, "face", "faces") + " dropped (vertex index out of range)");
    add(r.clearedTextureFlags,
        counted(r.clearedTextureFlags, "texture flag", "texture flags") + " cleared (no material or texture slot)");
    add(r.paddedTexCoordLists, counted(r.paddedTexCoordLists, "texture coordinate list", "texture coordinate lists") +
                                   " padded to the vertex count");
    add(r.cutCounts, counted(r.cutCounts, "count", "counts") + " cut to the records present");
    return s.empty() ? " nothing" : s;
}

std::string vec(const Vec3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

// True when the keys lie on more than one frame. Their values are not compared. Keys at frames 0
// and 10 give true; two keys at frame 0, a single key or an empty track give false.
bool moves(const Track& t) {
    for (int32_t k = 1; k < t.keyCount; ++k)
        if (t.keys[k].frame != t.keys[0].frame) return true;
    return false;
}

// Nodes listed in the tree; a summary stays a summary.
const int32_t LISTED_NODES = 256;

// Builds a node's line from left to right: id, name, instance, kind, then pivot and tracks where
// they have something to say.
std::string nodeLine(const KeyframerNode& n) {
    std::string s = "[id " + std::to_string(n.id) + "] " + quotedText(n.name, sizeof n.name);
    if (n.instance[0] != '\0') s += " instance " + quotedText(n.instance, sizeof n.instance);
    switch (n.kind) {
        case NodeKind::Object:
            // A target of 0 or more is printed as the object's number. Below that, the name
            // $$$DUMMY tells a dummy from a node whose object is not there.
            if (n.target >= 0)
                s += " (object " + std::to_string(n.target) + ")";
            else
                s += std::strcmp(n.name, "$$$DUMMY") == 0 ? " (dummy)" : " (no such object)";
            break;
        case NodeKind::Camera: s += " (camera)"; break;
        case NodeKind::CameraTarget: s += " (camera target)"; break;
        case NodeKind::Light: s += " (light)"; break;
        case NodeKind::LightTarget: s += " (light target)"; break;
        case NodeKind::Spotlight: s += " (spot light)"; break;
        case NodeKind::Ambient: s += " (ambient)"; break;
    }
    // A pivot at the origin is left out, as if the node had none.
    if (n.hasPivot && (n.pivot.x != 0 || n.pivot.y != 0 || n.pivot.z != 0)) s += ", pivot " + vec(n.pivot);
    std::string animates;
    // Points at the node's own tracks rather than copying them. The order here is the order of the
    // printed words, as in ", animates position, scale".
    const std::pair<const Track*, const char*> tracks[] = {
        {&n.position, "position"}, {&n.rotation, "rotation"}, {&n.scale, "scale"}, {&n.fov, "field of view"}, {&n.roll, "roll"}};
    for (const auto& t : tracks)
        if (moves(*t.first)) animates += (animates.empty() ? "" : ", ") + std::string(t.second);
    if (!animates.empty()) s += ", animates " + animates;
    // Concerns only nodes tied to an object with no key in any of the three tracks; a single
    // position key is enough to leave the remark out.
    if (n.kind == NodeKind::Object && n.target >= 0 && n.position.keyCount == 0 && n.rotation.keyCount == 0 &&
        n.scale.keyCount == 0)
        s += ", no tracks (keeps its mesh matrix)";
    return s;
}

// The node tree indented by parent, roots in the file's order, children under their parent
// in the file's order; walked with a stack of its own, so a deep chain costs no recursion.
void printNodes(const Keyframer& kf, FILE* out) {
    const auto count = static_cast<size_t>(kf.nodeCount);
    // Children are kept as linked lists of node indices, with -1 for none. lastChild is there so
    // that a child is appended without walking the list, which keeps the building linear even for
    // a parent with many children.
    std::vector<int32_t> firstChild(count, -1), nextSibling(count, -1), lastChild(count, -1);
    std::vector<int32_t> roots;
    for (int32_t i = 0; i < kf.nodeCount; ++i) {
        // Negative for a root; otherwise it is used directly as an index into the arrays above, so
        // it must be below nodeCount. A parent may come after its child in the file, since the
        // arrays are full size from the start.
        const int32_t p = kf.nodes[i].parent;
        if (p < 0) {
            roots.push_back(i);
            continue;
        }
        if (lastChild[static_cast<size_t>(p)] < 0) firstChild[static_cast<size_t>(p)] = i;
        else nextSibling[static_cast<size_t>(lastChild[static_cast<size_t>(p)])] = i;
        lastChild[static_cast<size_t>(p)] = i;
    }
    int32_t listed = 0;
    std::vector<std::pair<int32_t, int32_t>> stack;  // node, depth
    // Pushed in reverse because the stack gives back the last one first, so the first root in the
    // file is printed first.
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, 0});
    // With parents -1, 0, 0, 1 for nodes 0 to 3, the walk prints 0, 1, 3, 2: each node is followed
    // by its whole subtree before its next sibling.
    while (!stack.empty() && listed < LISTED_NODES) {
        // Copies the pair, so both values stay valid after pop_back removes the entry.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        // Two spaces a level, no further than level 32: a node at depth 40 is indented by 64
        // spaces, like one at depth 32, so deep chains do not make ever longer lines.
        std::fprintf(out, "  %s%s\n", std::string(2 * static_cast<size_t>(std::min(depth, 32)), ' ').c_str(),
                     nodeLine(kf.nodes[node]).c_str());
        ++listed;
        // The sibling links run forward only, so the children are gathered first and then pushed
        // in reverse to come off the stack in the file's order.
        std::vector<int32_t> children;
        for (int32_t c = firstChild[static_cast<size_t>(node)]; c >= 0; c = nextSibling[static_cast<size_t>(c)])
            children.push_back(c);
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, depth + 1});
    }
    // A file of 300 nodes gets 256 lines and then "... (300 nodes in all)".
    if (kf.nodeCount > listed) std::fprintf(out, "  ... (%d nodes in all)\n", kf.nodeCount);
}

// The caller must have checked that model.keyframer is not null.
void printScene(const Model& model, FILE* out) {
    const Keyframer& kf = *model.keyframer;
    // A keyframer without nodes (some exporters write the segment alone) adds nothing.
    if (kf.hasBlock && kf.nodeCount > 0) {
        SceneEvaluation scene;
        // Has to come before the animated() and instances() calls below, which report on the
        // prepared scene.
        scene.prepare(model);
        std::fprintf(out, "Keyframer: frames %d to %d, current frame %d, %s, %s\n", kf.segmentStart, kf.segmentEnd,
                     kf.currentFrame, counted(kf.nodeCount, "node", "nodes").c_str(),
                     scene.animated() ? "animated" : "not animated");
        printNodes(kf, out);
        for (const SceneInstance& i : scene.instances()) {
            // Only the instances that keep their stored form get a line; the others are passed
            // over.
            if (!i.keptAsStored) continue;
            const MeshObject& o = model.objects[static_cast<size_t>(i.object)];
            std::fprintf(out, "  kept as stored: %s (node id %d): its node does not give back its mesh matrix at "
                         "the current frame\n",
                         quotedText(o.name, sizeof o.name).c_str(), kf.nodes[i.node].id);
        }
    }
    // Outside the test for nodes, so cameras and lights are listed even when the keyframer has no
    // nodes.
    if (kf.cameraCount > 0) std::fprintf(out, "Cameras: %d\n", kf.cameraCount);
    for (int32_t i = 0; i < kf.cameraCount; ++i) {
        const SceneCamera& c = kf.cameras[i];
        std::fprintf(out, "  [%d] %s: position %s, target %s, roll %g, lens %g mm\n", i,
                     quotedText(c.name, sizeof c.name).c_str(), vec(c.position).c_str(), vec(c.target).c_str(),
                     static_cast<double>(c.roll), static_cast<double>(c.lens));
    }
    if (kf.lightCount > 0) std::fprintf(out, "Lights: %d\n", kf.lightCount);
    for (int32_t i = 0; i < kf.lightCount; ++i) {
        const SceneLight& l = kf.lights[i];
        // Stays empty for a light that is no spot, so the same format string serves both kinds.
        std::string spot;
        if (l.spot) {
            char text[96];
            std::snprintf(text, sizeof text, ", spot hotspot %g falloff %g", static_cast<double>(l.hotspot),
                          static_cast<double>(l.falloff));
            spot = text;
        }
        std::fprintf(out, "  [%d] %s: position %s, colour %g %g %g%s%s\n", i, quotedText(l.name, sizeof l.name).c_str(),
                     vec(l.position).c_str(), static_cast<double>(l.color[0]), static_cast<double>(l.color[1]),
                     static_cast<double>(l.color[2]), spot.c_str(), l.off ? ", off" : "");
    }
}

}  // namespace

// Also serves a failed import: the heading gives the reason, and the rest describes what the model
// holds.
void printSummary(const char* path, const Model& model, const ImportOutcome& outcome, FILE* out,
                  bool materialDetails) {
    std::fprintf(out, "File: %s\n", path);
    if (outcome.imported) {
        std::fprintf(out, "Import: complete\n");
    } else {
        std::fprintf(out, "Import: failed, %s\n", failureReason(outcome));
    }

    // Summed in long long, the type counted takes, so that many large objects do not overflow the
    // totals.
    long long vertices = 0, faces = 0, texCoords = 0;
    std::fprintf(out, "Objects: %zu\n", model.objects.size());
    for (size_t i = 0; i < model.objects.size(); ++i) {
        const MeshObject& o = model.objects[i];
        vertices += o.vertexCount;
        faces += o.faceCount;
        texCoords += o.texCoordCount;
        std::fprintf(out, "  [%zu] %s: %s, %s, %s, %s%s\n", i, quotedText(o.name, sizeof o.name).c_str(),
                     counted(o.vertexCount, "vertex", "vertices").c_str(), counted(o.faceCount, "face", "faces").c_str(),
                     counted(o.texCoordCount, "texture coordinate", "texture coordinates").c_str(),
                     materialOf(model, o).c_str(), o.hasTexture ? ", textured" : "");
        std::fprintf(out, "      %s\n", groupsOf(model, o).c_str());
    }

    long long bitmaps = 0, found = 0;
    std::fprintf(out, "Materials: %zu\n", model.materials.size());
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const Material& m = model.materials[i];
        std::string bitmap = "no bitmap";
        // An empty file name means no bitmap: there is no lookup, and the material does not count
        // towards the totals.
        if (m.bitmapFile[0] != '\0') {
            bool exists = false;
            const std::string place = bitmapPlace(path, m, exists);
            ++bitmaps;
            // Adds 1 or 0. Counting goes by material, so a file used by two materials counts
            // twice, both here and in bitmaps.
            found += exists;
            bitmap = "bitmap " + quotedText(m.bitmapFile, sizeof m.bitmapFile) + place;
        }
        std::fprintf(out, "  [%zu] %s: colour %u %u %u, %s\n", i, quotedText(m.name, sizeof m.name).c_str(),
                     m.color[0], m.color[1], m.color[2], bitmap.c_str());
        if (materialDetails) printDetails(out, materialDetailsOf(model, static_cast<int32_t>(i)));
    }

    // The scene, for files that have one: nothing is printed for the others.
    if (model.keyframer) printScene(model, out);

    std::fprintf(out, "Totals: %s, %s, %s, %s, %s, %s (%lld found)\n",
                 counted(static_cast<long long>(model.objects.size()), "object", "objects").c_str(),
                 counted(static_cast<long long>(model.materials.size()), "material", "materials").c_str(),
                 counted(vertices, "vertex", "vertices").c_str(), counted(faces, "face", "faces").c_str(),
                 counted(texCoords, "texture coordinate", "texture coordinates").c_str(),
                 counted(bitmaps, "bitmap", "bitmaps").c_str(), found);
    // There is no space after the colon because safetyLine brings its own.
    std::fprintf(out, "Made safe to draw:%s\n", safetyLine(outcome.safety).c_str());
    std::fprintf(out, "File ended early: %s\n", outcome.endedEarly ? "yes" : "no");
}
