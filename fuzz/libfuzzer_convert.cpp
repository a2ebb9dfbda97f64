// SPDX-License-Identifier: MIT
// libFuzzer target: the fuzzer's bytes as a 3DS file through the converter up to the glTF
// document: import with face groups, material details and keyframer, preparation, scene
// graph, materials, then every rule the writers rely on (accessor bounds and counts,
// indices, finite numbers, node links) and the document's numbers.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "convert3ds/convert_file.h"
#include "convert3ds/gltf_writer.h"
#include "convert3ds/scene_checks.h"

using namespace import3ds;

namespace {

// The importer reads a file: the bytes go to one in-memory file, reopened through /proc.
const char* inputPath(const uint8_t* data, size_t size) {
    static int fd = -1;
    static char path[64];
    if (fd < 0) {
        fd = memfd_create("fuzz-convert", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    if (ftruncate(fd, 0) != 0) return nullptr;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return nullptr;
        done += static_cast<size_t>(n);
    }
    return path;
}

void fail(const char* problem) {
    std::fprintf(stderr, "fuzz_convert: %s\n", problem);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = inputPath(data, size);
    if (path == nullptr) return 0;
    ConvertSettings settings;
    settings.textures = false;  // the bytes have no folder to find textures in
    settings.memory.given = true;
    settings.memory.bytes = uint64_t{256} << 20;
    ConvertedScene scene;
    ConvertResult result;
    if (!buildConvertedScene(path, settings, scene, result)) return 0;
    if (const char* problem = convertedSceneProblem(scene)) fail(problem);
    for (const OutputFormat format : {OutputFormat::Glb, OutputFormat::Gltf}) {
        WriteSettings write;
        write.format = format;
        size_t binLength = 0;
        const std::string document = gltfDocument(scene, write, "fuzz", binLength);
        if (const char* problem = gltfDocumentProblem(document)) fail(problem);
    }
    return 0;
}
