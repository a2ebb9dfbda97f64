// SPDX-License-Identifier: MIT
// Screenshots as the end-to-end checks read them: binary PPM (P6, 8 bits a channel), the
// form ImageMagick's import writes, rows top first.
#pragma once

#include <cstdio>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
};

inline bool readPpm(const char* path, Image& image) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    int maxValue = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &image.width, &image.height, &maxValue) == 3 &&
              maxValue == 255 && image.width > 0 && image.height > 0 && std::fgetc(f) != EOF;
    if (ok) {
        image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
        ok = std::fread(image.rgb.data(), 1, image.rgb.size(), f) == image.rgb.size();
    }
    std::fclose(f);
    return ok;
}
