// SPDX-License-Identifier: MIT
// Runs the fuzzers' checks over files without libFuzzer: the generated seeds, the
// minimised crashers in fuzz/regressions and any corpus directory given on the command
// line. Built in the normal and the sanitizer builds, where ctest runs it.
//
//   robustness_replay [--seeds] [--import PATH]... [--bitmap PATH]...
//
// PATH is a file or a directory (its files, not recursive; names starting with '.', README
// files and files named for the other kind, *.bmp for --import and *.3ds for --bitmap, are
// left out). Exit status 1 when any input breaks a rule.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_checks/fuzz_checks.h"
#include "test_support/seed_corpus.h"
#include "test_support/whole_file.h"

namespace {

struct Tally {
    int inputs = 0;
    int failures = 0;
};

enum class Kind { Import, Bitmap };

void runOne(Kind kind, const std::string& label, const std::vector<uint8_t>& bytes, bool mustLoad, Tally& tally) {
    // Named before it runs: a sanitizer that stops the process leaves this as the last line.
    std::printf("%s\n", label.c_str());
    std::fflush(stdout);
    ++tally.inputs;
    const char* problem = nullptr;
    if (kind == Kind::Import) {
        ImportCheck out = importAndCheck(bytes.data(), bytes.size());
        problem = out.problem;
        if (!problem && mustLoad && !out.imported) problem = "a well-formed file was not imported";
        // A second import of the same bytes must give the same model, byte for byte: an
        // entry left uninitialised would show here.
        if (!problem) {
            ImportCheck again = importAndCheck(bytes.data(), bytes.size());
            if (again.checksum != out.checksum || again.objects != out.objects || again.materials != out.materials)
                problem = "two imports of the same bytes differ";
        }
    } else {
        BitmapOutcome out = decodeAndCheck(bytes.data(), bytes.size());
        problem = out.problem;
        if (!problem && mustLoad && !out.decoded) problem = "a well-formed bitmap was not decoded";
    }
    if (problem) {
        ++tally.failures;
        std::printf("FAIL %s: %s\n", label.c_str(), problem);
    }
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

std::vector<std::string> filesOf(const std::string& path, const char* otherKind) {
    std::vector<std::string> files;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return files;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return files;
    }
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.empty() || name[0] == '.' || name.rfind("README", 0) == 0 || endsWith(name, otherKind)) continue;
            std::string full = path + "/" + name;
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(full);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    Tally tally;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--seeds") {
            for (const SeedFile& s : importSeeds()) runOne(Kind::Import, "seed " + s.name, s.bytes, s.wellFormed, tally);
            for (const SeedFile& s : bitmapSeeds()) runOne(Kind::Bitmap, "seed " + s.name, s.bytes, s.wellFormed, tally);
            std::printf("seeds: %zu import, %zu bitmap\n", importSeeds().size(), bitmapSeeds().size());
        } else if ((arg == "--import" || arg == "--bitmap") && i + 1 < argc) {
            Kind kind = arg == "--import" ? Kind::Import : Kind::Bitmap;
            std::string path = argv[++i];
            std::vector<std::string> files = filesOf(path, kind == Kind::Import ? ".bmp" : ".3ds");
            for (const std::string& f : files) {
                std::vector<uint8_t> bytes;
                if (!readWholeFile(f, bytes)) {
                    ++tally.failures;
                    std::printf("FAIL %s: cannot be read\n", f.c_str());
                    continue;
                }
                runOne(kind, f, bytes, false, tally);
            }
            std::printf("%s: %zu files\n", path.c_str(), files.size());
        } else {
            std::fprintf(stderr, "usage: %s [--seeds] [--import PATH]... [--bitmap PATH]...\n", argv[0]);
            return 2;
        }
    }
    std::printf("%d inputs replayed, %d failed\n", tally.inputs, tally.failures);
    return tally.failures == 0 ? 0 : 1;
}
