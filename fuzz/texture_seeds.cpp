// SPDX-License-Identifier: MIT
// Writes the seed corpora of the texture fuzzers, all made by our own writers and Debian's
// stb_image_write: OUT/sgi/*.rgb (every SGI variant) and OUT/texture/* (one small picture in
// each format decodeTexture reads, the SGI variants included).
//
//   fuzz_texture_seeds OUT
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "writers3ds/bmp_writer.h"
#include "texture_writers/sgi_writer.h"
#include "stb_image_write.h"
#include "texture3ds/texture_files.h"
#include "texture_checks/texture_target.h"

namespace {

// Must stay below 256, because the GIF header stores it in the low byte of each 16-bit size with a
// zero high byte.
const int SIDE = 8;

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the expression so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// Three bytes a pixel, rows packed without padding. Over the 64 pixels red climbs from 0 to 252
// and blue falls from 255 to 192, so neither wraps at this size; green is 200 in the left four
// columns and 10 in the right four.
std::vector<uint8_t> gradient() {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < SIDE * SIDE; ++i) {
        rgb.push_back(static_cast<uint8_t>(i * 4));
        rgb.push_back(static_cast<uint8_t>(i % SIDE < 4 ? 200 : 10));
        rgb.push_back(static_cast<uint8_t>(255 - i));
    }
    return rgb;
}

// Covers each combination of 1 to 4 channels, 1 or 2 bytes a channel, and verbatim or run-length
// storage: 4 x 2 x 2 = 16 files.
std::vector<std::pair<std::string, std::vector<uint8_t>>> sgiSeeds() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (uint32_t channels = 1; channels <= 4; ++channels) {
        for (uint32_t bytes = 1; bytes <= 2; ++bytes) {
            for (int rle = 0; rle <= 1; ++rle) {
                SgiPicture p;
                p.width = SIDE;
                p.height = 3;
                p.channels = channels;
                p.bytesPerChannel = bytes;
                p.rle = rle == 1;
                for (uint32_t i = 0; i < p.width * p.height * channels; ++i) {
                    // Dividing by 3 repeats each value three times in a row, which gives the
                    // values short runs. The two-byte step fills both bytes, and the cast keeps
                    // the low 16 bits: i = 48 gives 16 * 4099 = 65584, stored as 48.
                    p.values.push_back(static_cast<uint16_t>((i / 3) * (bytes == 2 ? 4099 : 17)));
                }
                // The name spells out the variant, for example "c3-b2-rle.rgb", so the names
                // within the set are distinct.
                seeds.emplace_back("c" + std::to_string(channels) + "-b" + std::to_string(bytes) +
                                       (rle == 1 ? "-rle" : "-verbatim") + ".rgb",
                                   writeSgi(p));
            }
        }
    }
    return seeds;
}

// Callback for stb_image_write, which may deliver one file in several pieces. It therefore
// appends, and `context` must point to a vector that is empty when the write starts.
void appendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A SIDE x SIDE GIF of two colours (red, blue) in checks. The LZW stream sends a clear code
// before every pair of pixels, so codes stay 3 bits wide and no string table is built.
std::vector<uint8_t> twoColourGif() {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', SIDE, 0, SIDE, 0, 0xF0, 0, 0, 255, 0, 0, 0, 0, 255,
                                0x2C, 0, 0, 0, 0, SIDE, 0, SIDE, 0, 0, 2};
    std::vector<unsigned> codes;
    for (int p = 0; p < SIDE * SIDE; ++p) {
        if (p % 2 == 0) {
            // The header's last byte sets a minimum code size of 2, which makes 4 the clear code
            // and 5 the end code.
            codes.push_back(4);
        }
        // Adding the row number shifts the pattern by one on each row: pixel 0 gets colour 0,
        // pixel 1 gets 1, and pixel 8, the start of the second row, gets 1.
        codes.push_back(static_cast<unsigned>((p / SIDE + p) % 2));
    }
    codes.push_back(5);
    std::vector<uint8_t> packed;
    unsigned bits = 0;
    unsigned held = 0;
    for (unsigned code : codes) {
        // Codes are packed from the lowest bit up. The first three, 4, 0 and 1, give 4 + (1 << 6)
        // = 68 with 9 bits held; byte 68 goes out and one bit stays for the next code.
        bits |= code << held;
        for (held += 3; held >= 8; held -= 8, bits >>= 8) {
            packed.push_back(static_cast<uint8_t>(bits & 0xFF));
        }
    }
    // Flushes the last partial byte, its unused high bits zero. Here 64 pixels, 32 clear codes and
    // one end code make 97 codes or 291 bits, so 37 bytes.
    if (held > 0) {
        packed.push_back(static_cast<uint8_t>(bits));
    }
    out.push_back(static_cast<uint8_t>(packed.size()));  // one sub-block: under 255 bytes
    out.insert(out.end(), packed.begin(), packed.end());
    // An empty sub-block ends the image data, and the byte after it is the GIF trailer.
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// Starts from the 16 SGI files and adds one picture in each of five other formats, 21 in all.
std::vector<std::pair<std::string, std::vector<uint8_t>>> textureSeeds() {
    const std::vector<uint8_t> rgb = gradient();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = sgiSeeds();
    seeds.emplace_back("picture.bmp", encodeBmp24(SIDE, SIDE, rgb));
    std::vector<uint8_t> png;
    // The last argument is the row stride in bytes. The TGA and JPEG calls below take none and
    // rely on the rows being packed tightly.
    stbi_write_png_to_func(appendToVector, &png, SIDE, SIDE, 3, rgb.data(), SIDE * 3);
    seeds.emplace_back("picture.png", png);
    std::vector<uint8_t> tga;
    stbi_write_tga_to_func(appendToVector, &tga, SIDE, SIDE, 3, rgb.data());
    seeds.emplace_back("picture-rle.tga", tga);
    std::vector<uint8_t> jpg;
    stbi_write_jpg_to_func(appendToVector, &jpg, SIDE, SIDE, 3, rgb.data(), 90);
    seeds.emplace_back("picture.jpg", jpg);
    seeds.emplace_back("picture.gif", twoColourGif());
    return seeds;
}

bool writeAll(const std::string& dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    mkdir(dir.c_str(), 0755);
    for (const auto& seed : seeds) {
        if (!writeFile(dir + "/" + seed.first, seed.second)) {
            std::fprintf(stderr, "fuzz_texture_seeds: cannot write %s/%s\n", dir.c_str(), seed.first.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_texture_seeds OUT\n");
        return 2;
    }
    const std::string out = argv[1];
    // Has to come before `writeAll`, which makes just the last directory of its path. Parents of
    // OUT are not made here, so they must exist.
    mkdir(out.c_str(), 0755);
    if (!writeAll(out + "/sgi", sgiSeeds()) || !writeAll(out + "/texture", textureSeeds())) {
        return 1;
    }
    // Every seed must decode, or the fuzzers would start from refusals.
    for (const auto& seed : textureSeeds()) {
        TextureImage image;
        std::string error;
        // The texture set contains the SGI set, so this one loop tests both. The files are already
        // on disk by now; a refusal changes the exit status and leaves them there.
        if (!decodeTexture(seed.second, image, error, FUZZ_TEXTURE_MAX_PIXELS)) {
            std::fprintf(stderr, "fuzz_texture_seeds: %s: %s\n", seed.first.c_str(), error.c_str());
            return 1;
        }
    }
    std::printf("fuzz_texture_seeds: %zu SGI seeds, %zu texture seeds in %s\n", sgiSeeds().size(),
                textureSeeds().size(), out.c_str());
    return 0;
}
