#include "texture_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bitmap_loader.h"
#include "stb_image.h"

namespace fs = std::filesystem;

namespace {

// Texture files beyond this are refused before they are read: no real texture comes close,
// and the decoders would need several times as much again.
const uintmax_t MAX_TEXTURE_FILE_BYTES = uintmax_t{256} << 20;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        const unsigned char la = (ca >= 'A' && ca <= 'Z') ? static_cast<unsigned char>(ca + 32) : ca;
        const unsigned char lb = (cb >= 'A' && cb <= 'Z') ? static_cast<unsigned char>(cb + 32) : cb;
        if (la != lb) {
            return false;
        }
    }
    return true;
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string findTextureFile(const std::string& directory, const std::string& name) {
    if (name.empty()) {
        return std::string();
    }
    const fs::path exact = fs::path(directory) / name;
    if (isRegularFile(exact)) {
        return exact.string();
    }
    // Only a bare file name is matched against the directory's entries.
    if (name.find('/') != std::string::npos) {
        return std::string();
    }
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    std::string best;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equalIgnoringCase(entry, name) && isRegularFile(it->path()) &&
            (best.empty() || entry < best)) {
            best = entry;
        }
    }
    return best.empty() ? std::string() : (fs::path(directory) / best).string();
}

bool decodeTexture(const std::vector<uint8_t>& bytes, TextureImage& image, std::string& error) {
    BitmapImage* bitmap = decodeBitmap(bytes.data(), bytes.size());
    if (bitmap != nullptr) {
        // Our loader already delivers the bottom row first.
        const size_t size = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 3;
        image.width = bitmap->width;
        image.height = bitmap->height;
        image.rgb.assign(bitmap->data, bitmap->data + size);
        std::free(bitmap->data);
        std::free(bitmap);
        return true;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                            &height, &channels, 3);
    if (pixels == nullptr) {
        error = stbi_failure_reason();
        return false;
    }
    // stb_image gives the top row first; textures want the bottom row first.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    image.width = width;
    image.height = height;
    image.rgb.resize(rowBytes * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const stbi_uc* source = pixels + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::memcpy(image.rgb.data() + static_cast<size_t>(y) * rowBytes, source, rowBytes);
    }
    stbi_image_free(pixels);
    return true;
}

bool loadTextureFile(const std::string& path, TextureImage& image, std::string& error) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (size > MAX_TEXTURE_FILE_BYTES) {
        error = "file too large";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    return decodeTexture(bytes, image, error);
}
