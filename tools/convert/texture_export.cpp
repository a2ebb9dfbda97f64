// SPDX-License-Identifier: MIT
#include "texture_export.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "texture_files.h"

namespace {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool isJpeg(const std::vector<uint8_t>& b) { return b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

bool isPng(const std::vector<uint8_t>& b) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() > 8 && std::memcmp(b.data(), signature, 8) == 0;
}

std::string stemOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool encodePngBottomUp(int width, int height, const std::vector<uint8_t>& rgb, std::vector<uint8_t>& png) {
    if (width <= 0 || height <= 0 || rgb.size() != size_t{3} * static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const auto stride = static_cast<png_int_32>(3 * width);
    // A negative stride tells libpng that the buffer's rows run bottom-up, as ours do; it
    // still takes the buffer's start.
    const void* rows = rgb.data();
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rows, -stride, nullptr)) {
        png_image_free(&image);
        return false;
    }
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rows, -stride, nullptr) != 0;
    png.resize(ok ? size : 0);
    png_image_free(&image);
    return ok;
}

void exportTextures(const Model& model, const std::string& modelPath, MaterialTextures& out) {
    out = MaterialTextures();
    out.imageOf.assign(model.materials.size(), -1);
    std::map<std::string, int32_t> imageOfPath;  // a file shared by several materials
    std::map<std::string, std::string> problemOfPath;
    for (size_t m = 0; m < model.materials.size(); ++m) {
        const Material& material = model.materials[m];
        if (material.bitmapFile[0] == '\0') continue;
        TextureFinding finding;
        finding.material = static_cast<int32_t>(m);
        finding.name = material.bitmapFile;
        const TextureLookup lookup = findTexture(modelPath, finding.name);
        if (lookup.path.empty()) {
            finding.tried = lookup.tried;
            finding.problem = "not found";
            out.findings.push_back(finding);
            continue;
        }
        finding.found = lookup.relative;
        const auto known = imageOfPath.find(lookup.path);
        if (known != imageOfPath.end()) {
            finding.image = known->second;
            finding.converted = out.images[static_cast<size_t>(known->second)].converted;
            out.imageOf[m] = known->second;
            out.findings.push_back(finding);
            continue;
        }
        const auto failed = problemOfPath.find(lookup.path);
        if (failed != problemOfPath.end()) {
            finding.problem = failed->second;
            out.findings.push_back(finding);
            continue;
        }
        ExportedImage image;
        image.stem = stemOf(lookup.path);
        std::vector<uint8_t> bytes;
        std::string error;
        TextureImage pixels;
        if (!readWholeFile(lookup.path, bytes)) {
            error = "cannot be read";
        } else if (!decodeTexture(bytes, pixels, error, EXPORT_TEXTURE_MAX_PIXELS)) {
            // error says why
        } else if (isJpeg(bytes) || isPng(bytes)) {
            // glTF carries both as they are; the decode above only proved them readable.
            image.mimeType = isJpeg(bytes) ? "image/jpeg" : "image/png";
            image.extension = isJpeg(bytes) ? "jpg" : "png";
            image.bytes.swap(bytes);
        } else if (encodePngBottomUp(pixels.width, pixels.height, pixels.rgb, image.bytes)) {
            image.mimeType = "image/png";
            image.extension = "png";
            finding.converted = true;
            image.converted = true;
        } else {
            error = "cannot be encoded as PNG";
        }
        if (image.bytes.empty()) {
            finding.problem = "cannot be decoded: " + error;
            problemOfPath[lookup.path] = finding.problem;
            out.findings.push_back(finding);
            continue;
        }
        finding.image = static_cast<int32_t>(out.images.size());
        imageOfPath[lookup.path] = finding.image;
        out.imageOf[m] = finding.image;
        out.images.push_back(std::move(image));
        out.findings.push_back(finding);
    }
}
