// SPDX-License-Identifier: MIT
#include "convert3ds/texture_export.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "parallel_for.h"
#include "path_parts.h"
#include "texture3ds/png_rgba_image.h"
#include "texture3ds/texture_files.h"

using namespace import3ds;

namespace {

// Turns the bitmap names in a model's materials into images for glTF, in three passes. The first
// looks up each name and gives each distinct path one slot; the second reads, decodes and, where
// needed, re-encodes the slots in parallel; the third walks the findings in material order and
// links them to images. JPEG and PNG bytes pass through unchanged, while other formats that decode
// become RGB PNGs.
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

// Classifies by the alpha bytes: all 255 gives None, nothing but 0 and 255 with at least one 0
// gives Mask, and the first value in between settles on Blend, so 255, 0, 128 stops at the third
// pixel. A PNG that cannot be read here counts as None.
ExportedImage::Alpha pngAlpha(const std::string& path) {
    RgbaImage pixels;
    std::string error;
    if (!readRgbaPng(path, pixels, error)) return ExportedImage::Alpha::None;
    ExportedImage::Alpha alpha = ExportedImage::Alpha::None;
    for (size_t i = 3; i < pixels.rgba.size(); i += 4) {
        const uint8_t a = pixels.rgba[i];
        if (a == 255) continue;
        if (a != 0) return ExportedImage::Alpha::Blend;
        alpha = ExportedImage::Alpha::Mask;
    }
    return alpha;
}

}  // namespace

bool encodePngBottomUp(const TextureImage& pixels, std::vector<uint8_t>& png) {
    const int width = pixels.width;
    const int height = pixels.height;
    const std::vector<uint8_t>& rgb = pixels.rgb;
    // libpng gets only a pointer and a stride, so this check is what keeps it from reading past
    // the buffer; a 2 x 2 picture must bring exactly 12 bytes.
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
    // With no output buffer, this call only works out the encoded size, which the real write below
    // needs as its buffer's capacity.
    if (!png_image_write_get_memory_size(image, size, 0, rows, -stride, nullptr)) {
        png_image_free(&image);
        return false;
    }
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rows, -stride, nullptr) != 0;
    // Trims to the size libpng reports as written; on failure the vector ends empty, which
    // exportTextures takes as its sign of failure.
    png.resize(ok ? size : 0);
    png_image_free(&image);
    return ok;
}

void exportTextures(const Model& model, const std::string& modelPath, MaterialTextures& out, unsigned threads) {
    out = MaterialTextures();
    // -1 stays for a material that names no bitmap, or whose file is missing or fails to decode.
    out.imageOf.assign(model.materials.size(), -1);
    // Look every bitmap up first; each file found is then read and encoded once, files side by side.
    std::map<std::string, size_t> fileOf;
    std::vector<std::string> files;
    std::vector<size_t> fileOfFinding;
    for (size_t m = 0; m < model.materials.size(); ++m) {
        const Material& material = model.materials[m];
        if (material.bitmapFile[0] == '\0') continue;
        TextureFinding finding;
        finding.material = static_cast<int32_t>(m);
        finding.name = material.bitmapFile;
        const TextureLookup lookup = findTexture(modelPath, finding.name);
        size_t file = SIZE_MAX;
        if (lookup.path.empty()) {
            finding.tried = lookup.tried;
            finding.problem = "not found";
        } else {
            finding.found = lookup.relative;
            // emplace stores the index a new path would get and leaves an earlier entry alone, so
            // the paths a, b, a yield two files and the indices 0, 1, 0.
            const auto known = fileOf.emplace(lookup.path, files.size());
            if (known.second) files.push_back(lookup.path);
            file = known.first->second;
        }
        out.findings.push_back(finding);
        fileOfFinding.push_back(file);
    }
    // Sized before the parallel loop so that each worker writes only its own slot f, with no lock
    // and no reallocation.
    std::vector<ExportedImage> encoded(files.size());
    std::vector<std::string> problems(files.size());
    parallelFor(files.size(), threads, [&](size_t f) {
        ExportedImage& image = encoded[f];
        image.stem = stemPart(files[f], "/\\");
        std::vector<uint8_t> bytes;
        std::string error;
        TextureImage pixels;
        if (!readWholeFile(files[f], bytes)) {
            error = "cannot be read";
        } else if (!decodeTexture(bytes, pixels, error, EXPORT_TEXTURE_MAX_PIXELS)) {
            // error says why
        } else if (isJpeg(bytes) || isPng(bytes)) {
            // glTF carries both as they are; the decode above only proved them readable.
            image.mimeType = isJpeg(bytes) ? "image/jpeg" : "image/png";
            image.extension = isJpeg(bytes) ? "jpg" : "png";
            // The swap empties bytes, so the format tests above must come first and the alpha test
            // below goes by mimeType.
            image.bytes.swap(bytes);
            if (image.mimeType == "image/png") image.alpha = pngAlpha(files[f]);
        } else if (encodePngBottomUp(pixels, image.bytes)) {
            image.mimeType = "image/png";
            image.extension = "png";
            image.converted = true;
        } else {
            error = "cannot be encoded as PNG";
        }
        if (image.bytes.empty()) problems[f] = "cannot be decoded: " + error;
    });
    // Images in the order their first material names them.
    std::vector<int32_t> imageOfFile(files.size(), -1);
    for (size_t i = 0; i < out.findings.size(); ++i) {
        TextureFinding& finding = out.findings[i];
        const size_t f = fileOfFinding[i];
        if (f == SIZE_MAX) continue;
        if (!problems[f].empty()) {
            finding.problem = problems[f];
            continue;
        }
        // The first finding moves the image out of encoded[f], and later ones reuse its index.
        // Failed files take no index: if file 0 fails, file 1 becomes image 0.
        if (imageOfFile[f] < 0) {
            imageOfFile[f] = static_cast<int32_t>(out.images.size());
            out.images.push_back(std::move(encoded[f]));
        }
        finding.image = imageOfFile[f];
        finding.converted = out.images[static_cast<size_t>(finding.image)].converted;
        out.imageOf[static_cast<size_t>(finding.material)] = finding.image;
    }
}
