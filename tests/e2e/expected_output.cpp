// SPDX-License-Identifier: MIT
// Prints what the viewer's import writes on standard output for the model files named as
// arguments, in order, derived from each file's chunk structure alone: the banners, one
// progress line for every tenth child read by each walk of PRIMARY or an editor block (the
// editor block's first child is read aside and not counted), the version warning, and the
// normal computation's lines, one per named object. Meant for well-formed files.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const uint16_t PRIMARY = 0x4D4D;
const uint16_t FILE_VERSION = 0x0002;
const uint16_t EDITOR_BLOCK = 0x3D3D;
const uint16_t NAMED_OBJECT = 0x4000;
const uint32_t HEADER_SIZE = 6;

struct Bytes {
    std::vector<uint8_t> data;

    bool has(uint64_t at, uint64_t count) const { return at + count <= data.size(); }
    uint32_t le(uint64_t at, int count) const {
        uint32_t v = 0;
        for (int i = count - 1; i >= 0; --i) v = (v << 8) | data[at + static_cast<uint64_t>(i)];
        return v;
    }
};

struct Walk {
    const Bytes& file;
    int objects = 0;

    // The children of the chunk whose payload runs from `at` to `end`.
    void scene(uint64_t at, uint64_t end) {
        int counter = 0;
        while (at < end && file.has(at, HEADER_SIZE)) {
            if (counter % 10 == 0) std::printf("Reading 3DS chunck(%d)...\n", counter);
            ++counter;
            uint16_t id = static_cast<uint16_t>(file.le(at, 2));
            uint32_t length = file.le(at + 2, 4);
            if (length < HEADER_SIZE) return;  // not a well-formed file
            uint64_t payload = at + HEADER_SIZE;
            if (id == FILE_VERSION && file.has(payload, 4) && file.le(payload, 4) > 3) {
                std::printf("This 3DS file is over version 3 so it may load incorrectly!\n");
            } else if (id == EDITOR_BLOCK && file.has(payload, HEADER_SIZE)) {
                uint32_t firstLength = file.le(payload + 2, 4);
                scene(payload + firstLength, at + length);
            } else if (id == NAMED_OBJECT) {
                ++objects;
            }
            at += length;
        }
    }
};

void expect(const char* name) {
    FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        std::printf("Unable to find the file: %s!", name);
        return;
    }
    Bytes file;
    int c;
    while ((c = std::fgetc(f)) != EOF) file.data.push_back(static_cast<uint8_t>(c));
    std::fclose(f);

    std::printf("\n\n******************************************\nOpening %s file\n", name);
    if (!file.has(0, HEADER_SIZE) || file.le(0, 2) != PRIMARY) {
        std::printf("Unable to load PRIMARY chuck from file: %s!", name);
        return;
    }
    Walk walk{file};
    walk.scene(HEADER_SIZE, file.le(2, 4));
    std::printf("Computing face normals...\n");
    if (walk.objects > 0) {
        for (int i = 0; i < walk.objects; ++i) std::printf("\tSub object %d...\n", i);
        std::printf("Done with face normals...\n");
    }
    std::printf("Done with %s file\n******************************************\n\n", name);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) expect(argv[i]);
    return 0;
}
