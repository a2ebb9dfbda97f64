// SPDX-License-Identifier: MIT
// 3ds-convert: 3DS files into glTF 2.0 (.glb, .gltf) and Wavefront OBJ.
// Exit status: 0 every file converted, 1 a file could not be converted whole, 2 usage error.

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "convert_batch.h"
#include "convert3ds/convert_file.h"
#include "v3ds_version.h"

using namespace import3ds;

namespace {

// Command line front end: reads the options, settles on a list of jobs and hands it to runJobs.
// Parsing stores values directly in ConvertSettings and checks each one as it is read; checks that
// depend on several options come after the loop. A batch, chosen by an output folder or a list
// file, derives its output names, while the single form takes exactly an input and an output. The
// report is opened before any conversion, and the count of failed files decides the exit status.
constexpr int EXIT_OK = 0;
constexpr int EXIT_NOT_CONVERTED = 1;
constexpr int EXIT_USAGE = 2;

// Written by hand, not derived from the parser: an option, limit or default changed elsewhere must
// be changed here too.
const char* const HELP =
    "Usage: 3ds-convert [OPTIONS] INPUT.3ds OUTPUT\n"
    "       3ds-convert [OPTIONS] --to FORMAT --out-dir DIR FILE...\n"
    "       3ds-convert [OPTIONS] --to FORMAT --out-dir DIR --files-from LIST\n"
    "Convert 3DS files into glTF 2.0 (binary .glb or .gltf) or Wavefront OBJ, with their\n"
    "material groups, smoothing-group normals, texture coordinates, materials and textures\n"
    "(found beside the model or in its texture folders, written as PNG; JPEG kept). glTF\n"
    "files also get the keyframer's node tree, cameras, lights and animation.\n"
    "\n"
    "Options:\n"
    "  --to FORMAT         glb, gltf or obj (default: OUTPUT's extension)\n"
    "  --out-dir DIR       write each input as DIR/NAME.FORMAT (NAME: the input's name\n"
    "                      without its extension; NAME-2, NAME-3 for repeated names)\n"
    "  --files-from LIST   read input names from LIST, one a line ('-': standard input)\n"
    "  -j, --jobs N        convert N files at once (default: one per processor)\n"
    "  --report FILE       write one JSON line per input to FILE ('-': standard output):\n"
    "                      output, status, what was approximated or dropped, and where\n"
    "                      each texture was found\n"
    "  --embed             .gltf: put the buffer and the images in data URIs instead of\n"
    "                      files beside the document\n"
    "  --up AXIS           z (default: 3DS files stand on z) or y: the file axis that\n"
    "                      becomes glTF's and OBJ's up\n"
    "  --fps N             frames per second of the keyframer's animation (default 30)\n"
    "  --at FRAME          the static pose at FRAME instead of the file's current frame\n"
    "  --crease DEGREES    objects without smoothing groups: faces meeting at this angle\n"
    "                      or less share normals (default 60; 0 flat, 180 smooth)\n"
    "  --memory-limit BYTES  the most one import may allocate for its model (0: no limit;\n"
    "                      default 64 x the file's size + 64 MiB, at most 256 MiB)\n"
    "  -h, --help          print this help\n"
    "      --version       print the version\n"
    "\n"
    "Every output is written whole (a temporary file renamed into place), never partly.\n"
    "A file that cannot be converted is reported on standard error and skipped.\n"
    "\n"
    "Exit status: 0 every file converted, 1 a file could not be converted whole (it ended\n"
    "early, or failed), 2 usage error.\n";

// Returns the exit status so that a caller can print and leave in one statement, return
// usage(...).
int usage(const std::string& message) {
    std::fprintf(stderr, "3ds-convert: %s\nTry '3ds-convert --help'.\n", message.c_str());
    return EXIT_USAGE;
}

// Prefixes a dummy name so the extension rules apply: "GLB" becomes "x.GLB" and gives Glb.
bool parseFormat(const std::string& text, OutputFormat& format) { return formatOfPath("x." + text, format); }

// Appends to files, keeping what is already there. False means that the list could not be opened;
// an empty list is a success and is caught later by the check for no input files.
bool readList(const std::string& list, std::vector<std::string>& files) {
    std::istream* in = &std::cin;
    // Declared outside the if because in may point to it during the whole loop.
    std::ifstream file;
    if (list != "-") {
        file.open(list);
        if (!file) return false;
        in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
        // Lists with CRLF line ends leave a carriage return that would become part of the file
        // name. Lines that are empty after that are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) files.push_back(line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ConvertSettings settings;
    bool formatGiven = false;
    std::string outDir;
    std::string filesFrom;
    std::string reportPath;
    // 0 stands for not given; the option itself accepts only 1 to 1024.
    long jobs = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The word after an option: its value, or null at the end of the line.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // Acts as soon as it is reached: a bad option before it still ends in a usage error, one
        // after it is not looked at.
        if (arg == "-h" || arg == "--help") {
            std::fputs(HELP, stdout);
            return EXIT_OK;
        } else if (arg == "--version") {
            std::printf("3ds-convert %s\n%s\n", V3DS_VERSION, V3DS_LICENCE_LINE);
            return EXIT_OK;
        } else if (arg == "--to") {
            const char* v = value();
            if (v == nullptr || !parseFormat(v, settings.write.format)) return usage("--to takes glb, gltf or obj");
            formatGiven = true;
        } else if (arg == "--out-dir") {
            const char* v = value();
            if (v == nullptr || v[0] == '\0') return usage("--out-dir takes a folder");
            outDir = v;
        } else if (arg == "--files-from") {
            const char* v = value();
            if (v == nullptr || v[0] == '\0') return usage("--files-from takes a file ('-' for standard input)");
            filesFrom = v;
        } else if (arg == "-j" || arg == "--jobs") {
            const char* v = value();
            char* end = nullptr;
            // strtol signals overflow through errno and does not clear it on success, so an older
            // error would otherwise look like a bad number.
            errno = 0;
            jobs = v != nullptr ? std::strtol(v, &end, 10) : 0;
            // end == v means no digits were read, as for an empty word; a character left at end
            // rejects input such as "4x".
            if (v == nullptr || errno != 0 || end == v || *end != '\0' || jobs < 1 || jobs > 1024) {
                return usage("-j takes a number of files from 1 to 1024");
            }
        } else if (arg == "--report") {
            const char* v = value();
            if (v == nullptr || v[0] == '\0') return usage("--report takes a file ('-' for standard output)");
            reportPath = v;
        } else if (arg == "--embed") {
            settings.write.embed = true;
        } else if (arg == "--up") {
            const char* v = value();
            if (v == nullptr || !parseUpAxis(v, settings.write.up)) return usage("--up takes z or y");
        } else if (arg == "--fps") {
            const char* v = value();
            char* end = nullptr;
            const double fps = v != nullptr ? std::strtod(v, &end) : 0.0;
            // Written as a negated range so that NaN is refused too: each comparison with NaN is
            // false, and fps <= 0.0 would let it through.
            if (v == nullptr || end == v || *end != '\0' || !(fps > 0.0 && fps <= 10000.0)) {
                return usage("--fps takes a number of frames per second above 0");
            }
            settings.graph.fps = static_cast<float>(fps);
        } else if (arg == "--at") {
            const char* v = value();
            char* end = nullptr;
            const double frame = v != nullptr ? std::strtod(v, &end) : 0.0;
            // Negative frames are accepted; infinities, NaN and anything beyond a billion either
            // way are not.
            if (v == nullptr || end == v || *end != '\0' || !std::isfinite(frame) || std::fabs(frame) > 1e9) {
                return usage("--at takes a frame number");
            }
            // A separate flag, because frame 0 is a valid request and cannot also mean that none
            // was made.
            settings.graph.atFrame = true;
            settings.graph.frame = static_cast<float>(frame);
        } else if (arg == "--crease") {
            const char* v = value();
            char* end = nullptr;
            const double degrees = v != nullptr ? std::strtod(v, &end) : -1.0;
            // Both ends are valid, 0 for flat and 180 for smooth; the negated form keeps NaN out
            // here as well.
            if (v == nullptr || end == v || *end != '\0' || !(degrees >= 0.0 && degrees <= 180.0)) {
                return usage("--crease takes an angle in degrees from 0 to 180");
            }
            settings.creaseDegrees = static_cast<float>(degrees);
        } else if (arg == "--memory-limit") {
            const char* v = value();
            if (v == nullptr || !parseByteCount(v, settings.memory.bytes)) {
                return usage("--memory-limit takes a number of bytes");
            }
            // Marks the number as chosen by the user, so that an explicit 0 (no limit) differs
            // from leaving the option out.
            settings.memory.given = true;
        } else if (arg == "--") {
            // After "--" every word is a file name, even one that begins with a dash.
            for (++i; i < argc; ++i) positional.push_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }

    std::vector<ConvertJob> jobList;
    const bool batch = !outDir.empty() || !filesFrom.empty();
    if (batch) {
        if (outDir.empty()) return usage("--files-from needs --out-dir");
        if (!formatGiven) return usage("a batch needs --to glb, gltf or obj");
        std::vector<std::string> files = positional;
        // Listed names follow those on the command line, and that order decides which repeated
        // name gets -2 and how the report is sorted.
        if (!filesFrom.empty() && !readList(filesFrom, files)) return usage("cannot read the list " + filesFrom);
        if (files.empty()) return usage("no input files");
        jobList = batchJobs(files, outDir, settings.write.format);
    } else {
        if (positional.size() != 2) return usage("give INPUT.3ds and OUTPUT (or --out-dir for several files)");
        OutputFormat byName;
        // byName is set only when named is true, so it must not be read otherwise.
        const bool named = formatOfPath(positional[1], byName);
        // With --to, an OUTPUT without a known extension is accepted: "--to glb out" writes to out
        // as it stands, but "--to glb out.obj" is refused.
        if (!formatGiven) {
            if (!named) return usage("OUTPUT must end in .glb, .gltf or .obj, or --to must name the format");
            settings.write.format = byName;
        } else if (named && byName != settings.write.format) {
            return usage("OUTPUT's extension names another format than --to");
        }
        jobList.push_back({positional[0], positional[1]});
    }
    // Has to wait until here, since the format may have come from OUTPUT rather than --to.
    if (settings.write.embed && settings.write.format != OutputFormat::Gltf) {
        return usage("--embed is for .gltf output");
    }

    FILE* report = nullptr;
    if (!reportPath.empty()) {
        // Opening it now means that a bad report path ends the run before any file is converted.
        report = reportPath == "-" ? stdout : std::fopen(reportPath.c_str(), "w");
        if (report == nullptr) {
            std::fprintf(stderr, "3ds-convert: cannot write the report %s: %s\n", reportPath.c_str(), std::strerror(errno));
            return EXIT_NOT_CONVERTED;
        }
    }
    if (jobs == 0) {
        // hardware_concurrency may return 0 when the number is not known; one job is used then.
        const unsigned processors = std::thread::hardware_concurrency();
        jobs = batch && processors > 0 ? static_cast<long>(processors) : 1;
    }
    // One file: its objects and textures side by side on every processor. A batch: files side
    // by side, each on one thread.
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 processors a single file gets 8 threads, while 20 files run 8 at a time with one
    // thread each, so the two levels do not multiply. A batch holding one file counts as the
    // single case.
    settings.threads = jobList.size() == 1 ? (cores > 0 ? cores : 1) : 1;
    // The progress line uses terminal control codes, which would clutter a log, so it needs
    // standard error to be a terminal.
    const bool progress = batch && isatty(STDERR_FILENO) != 0;
    const int failed = runJobs(jobList, settings, static_cast<int>(jobs), report, progress);
    // Closing flushes the last lines, so a full disk may show only here. Standard output is not
    // ours to close and is left open.
    if (report != nullptr && report != stdout && std::fclose(report) != 0) {
        std::fprintf(stderr, "3ds-convert: cannot write the report %s\n", reportPath.c_str());
        return EXIT_NOT_CONVERTED;
    }
    return failed == 0 ? EXIT_OK : EXIT_NOT_CONVERTED;
}
