// SPDX-License-Identifier: MIT
#include "sample_scene.h"

#include <cstdio>

#include "writers3ds/bmp_writer.h"

namespace samples {

bool toObject(const std::string& name, const Mesh& m, const std::string& material, bool textured,
              SceneObject& out) {
    // Face indices are narrowed to 16 bits below, so the vertex limit must be checked before
    // anything is copied.
    if (m.pos.size() > 65535 || m.tris.size() / 3 > 65535) {
        std::fprintf(stderr, "make-samples: %s has %zu vertices and %zu faces, over 65535\n", name.c_str(),
                     m.pos.size(), m.tris.size() / 3);
        return false;
    }
    // A volume of exactly zero, as an empty mesh has, is rejected too.
    if (m.signedVolume6() <= 0) {
        std::fprintf(stderr, "make-samples: %s is wound inward\n", name.c_str());
        return false;
    }
    // The arrays are appended to, so `out` should arrive with them empty; a rejected mesh leaves
    // it untouched.
    out.name = name;
    out.materialName = material;
    for (const V3& p : m.pos) {
        // Held (x, y, z) is stored as (x, -z, y).
        out.positions.push_back(static_cast<float>(p.x));
        out.positions.push_back(static_cast<float>(-p.z));
        out.positions.push_back(static_cast<float>(p.y));
    }
    // The axis change above is a pure rotation, so the winding survives and the indices keep their
    // order.
    for (uint32_t i : m.tris) out.faces.push_back(static_cast<uint16_t>(i));
    if (textured)
        for (double t : m.uv) out.texCoords.push_back(static_cast<float>(t));
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so the file is closed even after a short write, and its result catches
    // errors in flushing buffered data.
    return std::fclose(f) == 0 && ok;
}

bool writeImage(const std::string& dir, const char* name, const Image& img) {
    return writeBmp24(dir + "/" + name, img.w, img.h, img.rgb);
}

}  // namespace samples
