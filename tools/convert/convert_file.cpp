// SPDX-License-Identifier: MIT
#include "convert3ds/convert_file.h"

#include <cctype>
#include <cstring>

#include "convert3ds/gltf_writer.h"
#include "import3ds/face_groups.h"
#include "import3ds/keyframer.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"
#include "json_text.h"
#include "master_scale.h"
#include "obj_writer.h"
#include "parallel_for.h"
#include "path_parts.h"

using namespace import3ds;

namespace {

// Turns one 3DS file into a glTF or OBJ file and records what was lost on the way. convertFile has
// buildConvertedScene load the model, then derive textures, material looks, the scene graph and
// prepared objects from it in that order, and passes the resulting ConvertedScene to the writer
// for the chosen format. ConvertResult travels through all steps, collecting approximated and
// dropped notes, and reportLine renders it as one line of JSON. The format helpers map between
// file extensions and OutputFormat.
const char* statusName(ConvertStatus status) {
    switch (status) {
    case ConvertStatus::Converted:
        return "converted";
    case ConvertStatus::Incomplete:
        return "incomplete";
    case ConvertStatus::Failed:
        break;
    }
    return "failed";
}

// Builds a JSON array, leaving quoting and escaping to jsonString; an empty list gives [].
std::string stringList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += jsonString(items[i]);
    }
    return out + "]";
}

// Cameras and lights are named objects of the editor without a mesh.
bool isCameraOrLight(const Model& model, const char* name) {
    // Matches by name against the keyframer's lists, so a model without a keyframer has no known
    // cameras or lights.
    const Keyframer* kf = model.keyframer;
    if (kf == nullptr) return false;
    for (int32_t c = 0; c < kf->cameraCount; ++c)
        if (std::strcmp(kf->cameras[c].name, name) == 0) return true;
    for (int32_t l = 0; l < kf->lightCount; ++l)
        if (std::strcmp(kf->lights[l].name, name) == 0) return true;
    return false;
}

}  // namespace

// Leaves format untouched when it returns false. Case does not matter: "A.GLB" gives Glb.
bool formatOfPath(const std::string& path, OutputFormat& format) {
    const size_t dot = path.find_last_of('.');
    // A slash after the last dot means the dot belongs to a folder: "out.d/model" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string extension;
    for (size_t i = dot + 1; i < path.size(); ++i) {
        // tolower is undefined for negative values, which a plain char above 127 can be, hence the
        // cast.
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    }
    if (extension == "glb") {
        format = OutputFormat::Glb;
    } else if (extension == "gltf") {
        format = OutputFormat::Gltf;
    } else if (extension == "obj") {
        format = OutputFormat::Obj;
    } else {
        return false;
    }
    return true;
}

const char* extensionOf(OutputFormat format) {
    switch (format) {
    case OutputFormat::Glb:
        return "glb";
    case OutputFormat::Gltf:
        return "gltf";
    case OutputFormat::Obj:
        break;
    }
    return "obj";
}

// An incomplete import is still written: buildConvertedScene returns true for it and its status
// stays Incomplete. Only a failed write turns the status to Failed here, replacing any earlier
// error text.
void convertFile(const ConvertJob& job, const ConvertSettings& settings, ConvertResult& result) {
    ConvertedScene scene;
    if (!buildConvertedScene(job.input, settings, scene, result)) return;
    std::string error;
    const bool written = settings.write.format == OutputFormat::Obj
                             ? writeObj(scene, settings.write, job.output, result.written, error)
                             : writeGltf(scene, settings.write, job.output, result.written, error);
    if (!written) {
        result.status = ConvertStatus::Failed;
        result.error = "cannot write " + job.output + ": " + error;
    }
}

// Returns true when scene is fit to write, which includes a file that ended early or hit the
// memory limit; false means result.error says why nothing can be written. result is reset first,
// so nothing from an earlier file remains, and on the refusals below its status is the one a fresh
// ConvertResult has.
bool buildConvertedScene(const std::string& input, const ConvertSettings& settings, ConvertedScene& scene,
                         ConvertResult& result) {
    result = ConvertResult();
    LoadOptions options;
    options.keepFaceGroups = true;
    options.keepMaterialDetails = true;
    options.keepKeyframer = true;
    options.memoryLimit = memoryLimitFor(input.c_str(), settings.memory);
    LoadResult loaded = load(input.c_str(), options);
    switch (loaded.status()) {
    case ImportStatus::Complete:
        result.status = ConvertStatus::Converted;
        break;
    case ImportStatus::CannotOpen:
        result.error = std::string("cannot be opened: ") + loaded.openProblem();
        return false;
    case ImportStatus::NotRegularFile:
        result.error = std::string("is ") + loaded.openProblem() + ", not a regular file";
        return false;
    case ImportStatus::NotA3ds:
        result.error = "not a 3DS file (it does not begin with a PRIMARY chunk)";
        return false;
    case ImportStatus::EndedEarly:
        result.status = ConvertStatus::Incomplete;
        result.error = "the file ended inside a chunk: the output holds what was read before";
        break;
    case ImportStatus::MemoryLimit:
        result.status = ConvertStatus::Incomplete;
        result.error = "the import reached its memory limit: the output holds what was read before";
        break;
    }
    // The report is fetched before release() hands the model over. From there on this function
    // must free the model's arrays itself, on the failure path as well as at the end.
    const SafetyReport safety = loaded.safetyReport();
    Model model = loaded.release();
    if (safety.droppedFaces > 0) {
        result.dropped.push_back(std::to_string(safety.droppedFaces) + " faces naming a vertex the object does not have");
    }
    if (safety.paddedTexCoordLists > 0) {
        result.approximated.push_back(std::to_string(safety.paddedTexCoordLists) +
                                      " short texture coordinate lists padded with (0, 0)");
    }

    scene.name = stemPart(input);
    scene.unitScale = readMasterScale(input);
    if (settings.textures) {
        exportTextures(model, input, scene.textures, settings.threads);
    } else {
        // One entry per material, -1 meaning no image; the tests on look.image below rely on that
        // sign.
        scene.textures.imageOf.assign(model.materials.size(), -1);
    }
    for (const TextureFinding& finding : scene.textures.findings) {
        result.textures.push_back(finding);
        // A texture with a problem is listed twice, as a finding with its details and as a dropped
        // note. It does not fail the file.
        if (!finding.problem.empty()) {
            result.dropped.push_back("texture \"" + finding.name + "\" (" + finding.problem + "): its material keeps its colour");
        }
    }
    for (int32_t m = 0; m < model.materialCount; ++m) {
        // One look is added per material in order, so looks[m] belongs to material m.
        scene.looks.push_back(outputMaterial(model, m, scene.textures));
        const OutputMaterial& look = scene.looks.back();
        for (const std::string& note : look.approximated) result.approximated.push_back("material \"" + look.name + "\": " + note);
        for (const std::string& note : look.dropped) result.dropped.push_back("material \"" + look.name + "\": " + note);
        // Only a placed image can be off: without an image, with an identity placement, or with a
        // transform glTF can hold exactly, there is nothing to report.
        if (look.image >= 0 && !look.placement.identity() && !gltfTransformOf(look.placement).exact &&
            settings.write.format != OutputFormat::Obj) {
            result.approximated.push_back("material \"" + look.name +
                                          "\": a turned map with unequal scales, where not baked into one object's coordinates");
        }
    }
    PrepareSettings prepare;
    prepare.creaseDegrees = settings.creaseDegrees;
    // OBJ gives the placement in the .mtl (map_Kd -s, -o), so nothing is baked for it.
    const bool obj = settings.write.format == OutputFormat::Obj;
    // Points into scene.looks, which must not grow or move while the objects are being prepared.
    prepare.looks = obj ? nullptr : &scene.looks;
    for (const OutputMaterial& look : scene.looks) {
        if (obj && look.image >= 0 && look.placement.rotation != 0.0f) {
            result.dropped.push_back("material \"" + look.name + "\": the map's turn (MTL has no option for it)");
        }
    }

    if (settings.write.format != OutputFormat::Obj) {
        // Runs before the loop below, which releases each object's arrays as soon as that object
        // is prepared.
        buildSceneGraph(model, settings.graph, scene.graph);
        for (const std::string& note : scene.graph.approximated) result.approximated.push_back(note);
        for (const std::string& note : scene.graph.dropped) result.dropped.push_back(note);
    } else if (const Keyframer* kf = model.keyframer) {
        // OBJ holds every object once, as stored.
        if (kf->nodeCount > 0) {
            result.dropped.push_back("the keyframer's " + std::to_string(kf->nodeCount) +
                                     " nodes and their animation (OBJ has no node tree)");
        }
        if (kf->cameraCount > 0) result.dropped.push_back(std::to_string(kf->cameraCount) + " cameras (OBJ has none)");
        if (kf->lightCount > 0) result.dropped.push_back(std::to_string(kf->lightCount) + " lights (OBJ has none)");
    }

    // Objects are prepared side by side; each is held once, as imported until prepared,
    // then only as prepared.
    std::vector<PreparationCounts> objectCounts(model.objects.size());
    // Bytes rather than vector<bool>, which packs neighbours into one word, so that two workers
    // setting adjacent flags would race.
    std::vector<uint8_t> failed(model.objects.size(), 0);
    // Sized up front so that each worker writes its own slot and no reallocation moves the others.
    scene.objects.resize(model.objects.size());
    parallelFor(model.objects.size(), settings.threads, [&](size_t o) {
        MeshObject& object = model.objects[o];
        if (!prepareObject(model, object, prepare, scene.objects[o], objectCounts[o])) failed[o] = 1;
        releaseObjectArrays(object);
    });
    PreparationCounts counts;
    int32_t emptyObjects = 0;
    // Results are gathered after the workers are done, so the totals need no lock, and of several
    // failed objects the first in the model's order is the one named.
    for (size_t o = 0; o < model.objects.size(); ++o) {
        if (failed[o]) {
            freeModelArrays(model);
            result.status = ConvertStatus::Failed;
            result.error = "out of memory while preparing object \"" + std::string(model.objects[o].name) + "\"";
            return false;
        }
        counts.nonFiniteValues += objectCounts[o].nonFiniteValues;
        counts.zeroNormals += objectCounts[o].zeroNormals;
        const MeshObject& object = model.objects[o];
        // Cameras and lights have no faces by nature, so they must not be reported as empty
        // objects.
        const bool cameraOrLight = object.faceCount == 0 && isCameraOrLight(model, object.name);
        if (scene.objects[o].primitives.empty() && !cameraOrLight) ++emptyObjects;
    }
    freeModelArrays(model);
    if (counts.nonFiniteValues > 0) {
        result.approximated.push_back(std::to_string(counts.nonFiniteValues) +
                                      " coordinates that were not finite numbers, written as 0");
    }
    if (counts.zeroNormals > 0) {
        result.approximated.push_back(std::to_string(counts.zeroNormals) +
                                      " vertices without a normal direction (unused or degenerate), given +z");
    }
    if (emptyObjects > 0) {
        result.dropped.push_back(std::to_string(emptyObjects) + " objects without faces (written as empty nodes)");
    }

    return true;
}

std::string reportLine(const ConvertJob& job, const ConvertResult& result) {
    // The output is null for a failed job, while an incomplete one names its file. The lists are
    // present even when empty; "error" appears only when there is text for it.
    std::string line = "{\"input\":" + jsonString(job.input) + ",\"output\":" +
                       (result.status == ConvertStatus::Failed ? std::string("null") : jsonString(job.output)) +
                       ",\"status\":\"" + statusName(result.status) + "\"";
    if (!result.error.empty()) line += ",\"error\":" + jsonString(result.error);
    line += ",\"files\":" + stringList(result.written);
    line += ",\"approximated\":" + stringList(result.approximated);
    line += ",\"dropped\":" + stringList(result.dropped);
    line += ",\"textures\":[";
    for (size_t i = 0; i < result.textures.size(); ++i) {
        const TextureFinding& t = result.textures[i];
        if (i > 0) line += ',';
        line += "{\"material\":" + std::to_string(t.material) + ",\"name\":" + jsonString(t.name) +
                ",\"found\":" + (t.found.empty() ? std::string("null") : jsonString(t.found));
        // The places searched are listed only for a texture that was not found. "written" in turn
        // appears only when an image index was assigned, so a texture can be found and yet have a
        // problem and no "written".
        if (t.found.empty()) line += ",\"tried\":" + stringList(t.tried);
        if (!t.problem.empty()) line += ",\"problem\":" + jsonString(t.problem);
        if (t.image >= 0) line += std::string(",\"written\":\"") + (t.converted ? "converted to PNG" : "kept") + "\"";
        line += '}';
    }
    return line + "]}";
}
