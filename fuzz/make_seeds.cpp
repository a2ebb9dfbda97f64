// SPDX-License-Identifier: MIT
// Writes the seed corpora of the fuzzers: OUT/import/*.3ds and OUT/bitmap/*.bmp, plus
// copies of the files of any further directories given with --import-from (the sample
// models, for instance).
//
//   fuzz_seeds OUT [--import-from DIR]...
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support/seed_corpus.h"
#include "test_support/whole_file.h"

namespace {

// Succeeds only when each byte is written and the close succeeds. The close is called before `ok`
// is looked at, so the handle is released after a short write too, and data that fails to leave
// the buffer at closing counts as a failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A source that cannot be read leaves the target untouched, because `writeFile` runs only after a
// successful read.
bool copyFile(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    return readWholeFile(from, bytes) && writeFile(to, bytes);
}

// mkdir -p
void makeDirs(const std::string& path) {
    // The search starts at 1 so that the leading slash of an absolute path does not give an empty
    // name. For "a/b/c" the loop makes "a" and "a/b", and the last call makes the whole path.
    // Results are ignored, since a directory that exists already also reports an error.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

bool writeAll(const std::string& dir, const std::vector<SeedFile>& seeds) {
    mkdir(dir.c_str(), 0755);
    for (const SeedFile& s : seeds)
        if (!writeFile(dir + "/" + s.name, s.bytes)) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", dir.c_str(), s.name.c_str());
            return false;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [--import-from DIR]...\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    makeDirs(out);
    if (!writeAll(out + "/import", importSeeds()) || !writeAll(out + "/bitmap", bitmapSeeds())) return 1;
    int copied = 0;
    // Arguments are taken in pairs, so a last option with no directory after it is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) != "--import-from") continue;
        DIR* dir = opendir(argv[i + 1]);
        if (!dir) continue;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // Needs at least one character before the extension, and the comparison is
            // case-sensitive: "A.3DS" is passed over.
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".3ds") != 0) continue;
            if (copyFile(std::string(argv[i + 1]) + "/" + name, out + "/import/sample-" + name)) ++copied;
        }
        closedir(dir);
    }
    std::printf("fuzz_seeds: %zu import seeds (+%d copied), %zu bitmap seeds in %s\n", importSeeds().size(), copied,
                bitmapSeeds().size(), out.c_str());
    return 0;
}
