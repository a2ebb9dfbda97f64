// SPDX-License-Identifier: MIT
// Prints the decode time of a typical texture (512 x 512, a smooth picture with detail) as
// PNG and JPEG, and of any further files given, through the decoders decodeTexture uses and
// through Debian's libstb (stb_image with every format), for the record in
// docs/decisions.md. We have no GIF encoder of our own; a GIF made by another tool can be
// given as a file.
//
//   texture-decode-cost [--write-png FILE] [RUNS] [FILE...]   (RUNS default 200; medians)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stb_image.h"
#include "stb_image_write.h"
#include "texture3ds/texture_files.h"

namespace {

const int SIDE = 512;

std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const double a = std::sin(x * 0.05) * std::cos(y * 0.03);
            rgb.push_back(static_cast<uint8_t>(128 + 100 * a));
            rgb.push_back(static_cast<uint8_t>((x ^ y) & 0xFF));
            rgb.push_back(static_cast<uint8_t>(255 * y / SIDE));
        }
    }
    return rgb;
}

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

template <typename Decode>
double medianMs(int runs, Decode decode) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!decode()) {
            std::fprintf(stderr, "texture-decode-cost: a decode failed\n");
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

std::vector<uint8_t> readFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        int c = 0;
        while ((c = std::fgetc(f)) != EOF) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(f);
    }
    return bytes;
}

int main(int argc, char** argv) {
    int arg = 1;
    const char* pngOut = nullptr;
    if (argc > 2 && std::string(argv[1]) == "--write-png") {
        pngOut = argv[2];
        arg = 3;
    }
    const int runs = argc > arg ? std::max(1, std::atoi(argv[arg++])) : 200;
    const std::vector<uint8_t> rgb = picture();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs(2);
    inputs[0].first = "PNG";
    inputs[1].first = "JPEG";
    stbi_write_png_to_func(append, &inputs[0].second, SIDE, SIDE, 3, rgb.data(), SIDE * 3);
    stbi_write_jpg_to_func(append, &inputs[1].second, SIDE, SIDE, 3, rgb.data(), 90);
    if (pngOut != nullptr) {
        stbi_write_png(pngOut, SIDE, SIDE, 3, rgb.data(), SIDE * 3);
    }
    for (; arg < argc; ++arg) {
        inputs.emplace_back(argv[arg], readFile(argv[arg]));
    }
    std::printf("median of %d decodes\n", runs);
    std::printf("%-12s %9s %14s %14s\n", "", "bytes", "ours (ms)", "stb_image (ms)");
    for (const auto& input : inputs) {
        const std::vector<uint8_t>& b = input.second;
        const double ours = medianMs(runs, [&] {
            TextureImage image;
            std::string error;
            return decodeTexture(b, image, error);
        });
        const double stb = medianMs(runs, [&] {
            int w = 0, h = 0, n = 0;
            stbi_uc* p = stbi_load_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &n, 3);
            stbi_image_free(p);
            return p != nullptr;
        });
        const size_t slash = input.first.find_last_of('/');
        std::printf("%-12s %9zu %14.3f %14.3f\n", input.first.substr(slash == std::string::npos ? 0 : slash + 1).c_str(),
                    b.size(), ours, stb);
    }
    return 0;
}
