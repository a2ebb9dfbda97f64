// SPDX-License-Identifier: MIT
#include "obj_writer.h"

#include <cstdio>
#include <map>
#include <set>

#include "json_text.h"
#include "path_parts.h"
#include "texture3ds/png_image.h"

using namespace import3ds;

namespace {

// OBJ statements end at white space: names keep their other characters.
std::string objName(const std::string& text) {
    std::string out;
    for (const char c : text) out += (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#') ? '_' : c;
    // A statement needs a name after its keyword, so an empty one gets a placeholder.
    return out.empty() ? std::string("unnamed") : out;
}

// A point of the file (z up) in the output's axes: y up for z-up files.
void upright(const float* v, UpAxis up, float out[3]) {
    out[0] = v[0];
    // For z-up files this is a -90 degree turn about x: (0, 0, 1) becomes (0, 1, 0) and (0, 1, 0)
    // becomes (0, 0, -1). Being a turn and not a mirror, it keeps the winding of the faces.
    out[1] = up == UpAxis::Z ? v[2] : v[1];
    out[2] = up == UpAxis::Z ? -v[1] : v[2];
}

// Writes the objects one after another, each with its vertex data first and then its faces by
// material. materialNames runs parallel to scene.looks and must hold the same names the MTL file
// defines, or the usemtl lines would find nothing.
bool writeObjText(FILE* file, const ConvertedScene& scene, const WriteSettings& settings, const std::string& mtlName,
                  const std::vector<std::string>& materialNames) {
    std::fprintf(file, "# 3ds-convert\nmtllib %s\n", mtlName.c_str());
    uint64_t base = 1;  // OBJ numbers vertices from 1 across the file
    for (const PreparedObject& object : scene.objects) {
        std::fprintf(file, "o %s\n", objName(object.name).c_str());
        const float* positions = object.positions();
        const float* normals = object.normals();
        const float* texCoords = object.texCoords();
        for (uint32_t v = 0; v < object.vertexCount; ++v) {
            float p[3];
            upright(positions + 3 * v, settings.up, p);
            // Only positions take the unit scale; normals are directions and keep their length.
            for (float& c : p) c *= scene.unitScale;
            std::fprintf(file, "v %s %s %s\n", jsonNumber(p[0]).c_str(), jsonNumber(p[1]).c_str(), jsonNumber(p[2]).c_str());
        }
        for (uint32_t v = 0; v < object.vertexCount; ++v) {
            float n[3];
            upright(normals + 3 * v, settings.up, n);
            std::fprintf(file, "vn %s %s %s\n", jsonNumber(n[0]).c_str(), jsonNumber(n[1]).c_str(), jsonNumber(n[2]).c_str());
        }
        if (object.hasTexCoords) {
            // OBJ measures t from the image's bottom row, as 3DS does.
            for (uint32_t v = 0; v < object.vertexCount; ++v) {
                // Undoes the top-row storage of the prepared arrays: a stored t of 0.25 is written
                // as 0.75.
                std::fprintf(file, "vt %s %s\n", jsonNumber(texCoords[2 * v]).c_str(),
                             jsonNumber(1.0f - texCoords[2 * v + 1]).c_str());
            }
        }
        for (const PreparedPrimitive& primitive : object.primitives) {
            // Faces without a material use "default", which the MTL file defines ahead of the
            // model's own materials.
            std::fprintf(file, "usemtl %s\n",
                         primitive.materialIndex >= 0
                             ? materialNames[static_cast<size_t>(primitive.materialIndex)].c_str()
                             : "default");
            // Takes whole triples only: the test k + 2 < indexCount ends the loop before an
            // incomplete one, and a count of 0 writes no face.
            for (size_t k = 0; k + 2 < primitive.indexCount; k += 3) {
                std::fputc('f', file);
                for (size_t c = 0; c < 3; ++c) {
                    // Object indices start at 0, so base shifts them to the file's numbering:
                    // after a first object of 4 vertices base is 5, and index 0 of the second is
                    // written as 5.
                    const uint64_t i = base + object.index(primitive, k + c);
                    if (object.hasTexCoords) {
                        std::fprintf(file, " %llu/%llu/%llu", static_cast<unsigned long long>(i),
                                     static_cast<unsigned long long>(i), static_cast<unsigned long long>(i));
                    } else {
                        // The empty field between the slashes says that the corner has a normal
                        // but no texture coordinate.
                        std::fprintf(file, " %llu//%llu", static_cast<unsigned long long>(i),
                                     static_cast<unsigned long long>(i));
                    }
                }
                std::fputc('\n', file);
            }
        }
        base += object.vertexCount;
    }
    // The stream's error flag stays set once a write fails, so one check here covers the fprintf
    // and fputc calls above.
    return std::ferror(file) == 0;
}

}  // namespace

// Writes the images, then the MTL file that names them, then the OBJ file that names the MTL, so
// each file's references exist before it does. Every finished path goes into `written`, and a
// failure at any stage removes them all again. `written` should come in empty, since removeWritten
// deletes whatever paths it holds.
bool writeObj(const ConvertedScene& scene, const WriteSettings& settings, const std::string& output,
              std::vector<std::string>& written, std::string& error) {
    const std::string folder = directoryPart(output);
    const std::string stem = stemPart(output);
    auto removeWritten = [&]() {
        for (const std::string& path : written) std::remove(path.c_str());
        written.clear();
    };
    // Material names unique after the white space is replaced.
    std::vector<std::string> materialNames;
    // Reserved for faces without a material: a model material called "default" becomes
    // "default-2".
    std::set<std::string> taken = {"default"};
    for (const OutputMaterial& look : scene.looks) {
        std::string name = objName(look.name);
        // Different names can become equal once cleaned: after "red wood" is taken as "red_wood",
        // a material named "red_wood" gets "red_wood-2".
        for (int n = 2; taken.count(name) != 0; ++n) name = objName(look.name) + "-" + std::to_string(n);
        taken.insert(name);
        materialNames.push_back(name);
    }
    std::vector<std::string> imageFiles;
    for (size_t i = 0; i < scene.textures.images.size(); ++i) {
        const ExportedImage& image = scene.textures.images[i];
        // The image's index keeps the names apart when two source files share a stem, as with
        // "-0-wood.png" and "-1-wood.png".
        const std::string name = sidecarName(stem, "-" + std::to_string(i) + "-" + image.stem + "." + image.extension);
        if (!writeFileWhole(
                folder + name,
                [&](FILE* file) { return std::fwrite(image.bytes.data(), 1, image.bytes.size(), file) == image.bytes.size(); },
                error)) {
            removeWritten();
            return false;
        }
        written.push_back(folder + name);
        // Stored without the folder, because the MTL file lies beside the images; the position
        // matches the image's index, which look.image uses below.
        imageFiles.push_back(name);
    }
    const std::string mtlName = sidecarName(stem, ".mtl");
    const bool mtlOk = writeFileWhole(
        folder + mtlName,
        [&](FILE* file) {
            std::fprintf(file, "# 3ds-convert\nnewmtl default\nKd 0.8 0.8 0.8\n");
            for (size_t m = 0; m < scene.looks.size(); ++m) {
                const OutputMaterial& look = scene.looks[m];
                // Kd takes the colour as authored, not the linear base colour, which is also white
                // for textured materials; only the alpha comes from baseColor.
                std::fprintf(file, "\nnewmtl %s\nKd %s %s %s\nKa 0 0 0\nKs 0 0 0\nd %s\nillum 1\n", materialNames[m].c_str(),
                             jsonNumber(look.diffuse[0]).c_str(), jsonNumber(look.diffuse[1]).c_str(),
                             jsonNumber(look.diffuse[2]).c_str(), jsonNumber(look.baseColor[3]).c_str());
                if (look.image >= 0) {
                    // map_Kd's -s and -o scale and offset the coordinates; a turn has no option.
                    const UvPlacement& p = look.placement;
                    // Each option ends in a space so that the file name can follow directly:
                    // scales of 2 and 1 give "-s 2 1 1 " before it. A default scale or offset adds
                    // nothing.
                    std::string options;
                    if (p.uScale != 1.0f || p.vScale != 1.0f) {
                        options += "-s " + jsonNumber(p.uScale) + " " + jsonNumber(p.vScale) + " 1 ";
                    }
                    if (p.uOffset != 0.0f || p.vOffset != 0.0f) {
                        options += "-o " + jsonNumber(p.uOffset) + " " + jsonNumber(p.vOffset) + " 0 ";
                    }
                    std::fprintf(file, "map_Kd %s%s\n", options.c_str(), imageFiles[static_cast<size_t>(look.image)].c_str());
                }
            }
            return std::ferror(file) == 0;
        },
        error);
    if (!mtlOk) {
        removeWritten();
        return false;
    }
    written.push_back(folder + mtlName);
    // The document goes last, so a failure before this point leaves no OBJ file that points to
    // removed parts.
    if (!writeFileWhole(output, [&](FILE* file) { return writeObjText(file, scene, settings, mtlName, materialNames); },
                        error)) {
        removeWritten();
        return false;
    }
    written.push_back(output);
    return true;
}
