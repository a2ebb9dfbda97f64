#include "snapshot_budget.h"

#include <climits>
#include <cstring>

#include "bitmap_loader.h"
#include "stb_image.h"

MemoryLimitOption& snapshotMemoryOption() {
    static MemoryLimitOption option;
    return option;
}

bool takeMemoryLimitOption(int& argc, char** argv, std::string& error) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-limit") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        MemoryLimitOption& option = snapshotMemoryOption();
        if (i + 1 == argc || !parseByteCount(argv[i + 1], option.bytes)) {
            error = "--memory-limit needs a byte count";
            return false;
        }
        option.given = true;
        ++i;
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

uint64_t textureFileCap(uint64_t maxPixels) {
    // 4 bytes a pixel (32-bit BMP, the largest uncompressed form) and 1 MiB of headers.
    const uint64_t headroom = uint64_t{1} << 20;
    return maxPixels > (UINT64_MAX - headroom) / 4 ? UINT64_MAX : 4 * maxPixels + headroom;
}

bool texturePixelsFit(const std::vector<uint8_t>& bytes, uint64_t maxPixels, std::string& error) {
    int32_t width = 0;
    int32_t height = 0;
    bool known = bitmapDimensions(bytes.data(), bytes.size(), width, height);
    if (!known && bytes.size() <= static_cast<size_t>(INT_MAX)) {
        int w = 0, h = 0, channels = 0;
        known = stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) != 0;
        width = w;
        height = h;
    }
    if (!known || width <= 0 || height <= 0) return true;
    const uint64_t pixels = uint64_t(uint32_t(width)) * uint64_t(uint32_t(height));
    if (pixels <= maxPixels) return true;
    error = std::to_string(width) + " x " + std::to_string(height) + " pixels are more than the " +
            std::to_string(maxPixels) + " left of the model's texture budget";
    return false;
}

int64_t thinForPicture(Model& model, int64_t maxFaces) {
    size_t kept = 0;
    for (MeshObject& object : model.objects) {
        if (object.vertexCount > 0 || object.faceCount > 0) {
            model.objects[kept++] = object;
            continue;
        }
        delete[] object.faces;
        delete[] object.normals;
        delete[] object.positions;
        delete[] object.texCoords;
    }
    // Shrinking never allocates; the block keeps its capacity.
    model.objects.resize(kept);
    model.objectCount = static_cast<int32_t>(kept);

    int64_t faces = 0;
    for (const MeshObject& object : model.objects) faces += object.faceCount;
    if (maxFaces < 1 || faces <= maxFaces) return 1;
    const int64_t step = (faces + maxFaces - 1) / maxFaces;
    for (MeshObject& object : model.objects) {
        int32_t count = 0;
        for (int32_t f = 0; f < object.faceCount; f += static_cast<int32_t>(step)) object.faces[count++] = object.faces[f];
        object.faceCount = count;
    }
    return step;
}
