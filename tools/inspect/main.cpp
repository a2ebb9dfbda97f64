// SPDX-License-Identifier: MIT
// 3ds-inspect: looks inside a 3DS file with the viewer's own importer.
// Exit status: 0 success, 1 the file cannot be imported, 2 usage error.

#include <cstdio>
#include <cstring>

#include "chunk_tree.h"
#include "import_budget/import_budget.h"
#include "json_writer.h"
#include "import3ds/model.h"
#include "import3ds/model_importer.h"
#include "import3ds/load.h"
#include "quiet_import.h"
#include "summary.h"
#include "v3ds_version.h"

using namespace import3ds;

namespace {

// Turns a command line into one run of a command and an exit status. main looks the command up in
// the COMMANDS table, reads the options and the file path, then calls the run function of that
// row. The --groups choice is passed as an argument, while --memory-limit and --materials travel
// in the namespace-level variables, which main must therefore set before it calls run. Results go
// to standard output and usage errors to standard error, so piped output stays free of them.
constexpr int EXIT_OK = 0;
constexpr int EXIT_NOT_IMPORTED = 1;
constexpr int EXIT_USAGE = 2;

// Nothing ties this text to the COMMANDS table: a new command or option has to be added here by
// hand as well as in its own help text.
const char* const TOOL_HELP =
    "Usage: 3ds-inspect COMMAND FILE\n"
    "       3ds-inspect help [COMMAND]\n"
    "Look inside a 3DS file with the viewer's importer.\n"
    "\n"
    "Commands:\n"
    "  log      import FILE as the viewer does and print the import's messages\n"
    "  json     print the imported model as one JSON document\n"
    "  tree     print the chunk tree as it stands in the file\n"
    "  summary  print objects, materials, totals and what the import corrected\n"
    "  help     print this help, or the help of a command\n"
    "\n"
    "Options:\n"
    "  -h, --help  print this help; after a command, that command's help\n"
    "      --version  print the version\n"
    "  --memory-limit BYTES  after a command: the most its import may allocate for the model\n"
    "              (0: no limit; default 64 x the file's size + 64 MiB, at most 256 MiB)\n"
    "\n"
    "Exit status: 0 success, 1 FILE cannot be imported, 2 usage error.\n";

// Set from the command line; the default budget unless --memory-limit is given.
MemoryLimitOption memoryOption;
// --materials: the import keeps the material details, which json and summary then show.
bool materialsOption = false;
// json --nodes: the keyframer's scene after the objects.
bool withNodes = false;

// One row of COMMANDS. Rows are filled in member order, so a new member belongs at the end with a
// default, as takesMaterials has: the log and tree rows leave it out and get false.
struct Command {
    const char* name;
    const char* help;
    // Returns the process's exit status. All commands share this signature so that main can call
    // any row alike; those with no use for groups leave the parameter unnamed.
    int (*run)(const char* path, bool groups);
    bool takesGroups;  // accepts --groups
    bool takesMaterials = false;  // accepts --materials
};

// Uses load rather than importQuietly because here the import's messages are the output. A failure
// shows only in the status, with no extra line on standard error.
int runLog(const char* path, bool) {
    // The import's lines on standard output, exactly as the viewer prints them.
    LoadOptions options;
    options.log = stdout;
    options.memoryLimit = memoryLimitFor(path, memoryOption);
    return load(path, options).ok() ? EXIT_OK : EXIT_NOT_IMPORTED;
}

// Gives the exit status for an outcome and, for a failure, one line on standard error. It reads
// the outcome alone, so it can run after the model's arrays are freed.
int reportFailure(const char* path, const ImportOutcome& outcome) {
    if (outcome.imported) return EXIT_OK;
    std::fprintf(stderr, "3ds-inspect: %s: %s\n", path, failureReason(outcome));
    return EXIT_NOT_IMPORTED;
}

// The steps run in a fixed order: import, write, free, report. The document goes to standard
// output even for a failed import, and the reason follows on standard error, so a caller has to
// look at the exit status to tell a partial model from a whole one.
int runJson(const char* path, bool groups) {
    Model model;
    ImportOutcome outcome =
        importQuietly(model, path, memoryLimitFor(path, memoryOption), groups, materialsOption, withNodes);
    // A failed import still gives a document: what was read before the failure.
    bool written = writeModelJson(model, stdout, groups, materialsOption, withNodes);
    // The arrays are released by this explicit call, so it must come after the last use of the
    // model and before either return below.
    freeModelArrays(model);
    // A write failure is reported in place of an import failure: when both happen, only this
    // message appears, and the status is 1 either way.
    if (!written) {
        std::fprintf(stderr, "3ds-inspect: cannot write the JSON document\n");
        return EXIT_NOT_IMPORTED;
    }
    return reportFailure(path, outcome);
}

int runTree(const char* path, bool) {
    // Static because stdout keeps using the buffer after this function returns, up to the flush at
    // program exit; a local array would be gone by then. Its size is 65536 bytes.
    static char buffer[1 << 16];
    // setvbuf has to come before any output on the stream, so it stands ahead of printChunkTree.
    // Full buffering saves a write for each line of a long listing.
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // Filled in by printChunkTree and read only in the NotRegularFile case, where it goes into the
    // message as the word for what the path is.
    const char* kind = nullptr;
    switch (printChunkTree(path, stdout, &kind)) {
    case TreeStatus::Listed:
        return EXIT_OK;
    case TreeStatus::NotPrimary:
        std::fprintf(stderr, "3ds-inspect: %s: the file does not begin with a PRIMARY chunk\n", path);
        return EXIT_NOT_IMPORTED;
    case TreeStatus::NotRegularFile:
        std::fprintf(stderr, "3ds-inspect: %s: the file is %s, not a regular file\n", path, kind);
        return EXIT_NOT_IMPORTED;
    // Leaves the switch for the message below, which also ends the function for a status that has
    // no case of its own.
    case TreeStatus::CannotOpen:
        break;
    }
    std::fprintf(stderr, "3ds-inspect: %s: cannot open the file\n", path);
    return EXIT_NOT_IMPORTED;
}

// Asks for the face groups whatever the command line says, because the object lines print them.
// There is no call to reportFailure: the summary itself carries the reason on its Import line.
int runSummary(const char* path, bool) {
    Model model;
    ImportOutcome outcome = importQuietly(model, path, memoryLimitFor(path, memoryOption), true, materialsOption, true);
    printSummary(path, model, outcome, stdout, materialsOption);
    freeModelArrays(model);
    return outcome.imported ? EXIT_OK : EXIT_NOT_IMPORTED;
}

// The flags at the end of each row decide which options main accepts for it. With takesGroups
// false, 'tree --groups FILE' ends as an unknown option.
const Command COMMANDS[] = {
    {"log",
     "Usage: 3ds-inspect log FILE\n"
     "Import FILE exactly as the viewer does and print what the import prints on standard\n"
     "output: banners, progress, warnings, normals lines and failure texts, nothing else.\n"
     "\n"
     "Exit status: 0 the import succeeded, 1 it failed, 2 usage error.\n",
     runLog, false},
    {"json",
     "Usage: 3ds-inspect json FILE\n"
     "       3ds-inspect json --groups FILE\n"
     "       3ds-inspect json [--groups] --materials FILE\n"
     "       3ds-inspect json --nodes FILE\n"
     "Import FILE and print the model as one JSON document on standard output:\n"
     "  {\"materials\":[{\"name\",\"color\":[r,g,b],\"bitmapFile\"}...],\n"
     "   \"objects\":[{\"name\",\"materialIndex\",\"hasTexture\",\"positions\":[[x,y,z]...],\n"
     "                \"normals\":[[x,y,z]...],\"texCoords\":[[u,v]...],\"faces\":[[a,b,c]...]}...]}\n"
     "Positions are held with y up, as the viewer holds them. Floats read back to the same\n"
     "32-bit value; NaN and infinities are null. Bytes 0x80 and above in names are \\u00XX.\n"
     "The import's messages are not printed. A failed import still prints what was read.\n"
     "With --groups, each object also has \"faceGroups\":[{\"name\",\"materialIndex\",\"faces\":[f...]}...]\n"
     "(its material groups as the file gives them) and \"smoothingMasks\":[m...] or null.\n"
     "With --materials, each material also has \"extended\":{\"ambient\",\"specular\",\"shininess\",\n"
     "\"shininessStrength\",\"transparency\",\"transparencyFalloff\",\"selfIllumination\",\"twoSided\",\n"
     "\"wire\",\"wireSize\",\"shading\",\"textureMap\",\"opacityMap\",\"specularMap\"}, each map\n"
     "{\"name\",\"percent\",\"tiling\",\"uScale\",\"vScale\",\"uOffset\",\"vOffset\",\"rotation\"} or null.\n"
     "With --nodes, the document also has \"frames\" ({\"start\",\"end\",\"current\"} or null),\n"
     "\"nodes\" (the keyframer's nodes: id, kind, name, instance, flags, parent id or -1, target,\n"
     "pivot, box, meshMatrix or null, and position, rotation, scale, fov, roll tracks with their\n"
     "keys), \"cameras\" and \"lights\", in the file's coordinates (z up); see docs/inspect.md.\n"
     "\n"
     "Exit status: 0 the import succeeded, 1 it failed, 2 usage error.\n",
     runJson, true, true},
    {"tree",
     "Usage: 3ds-inspect tree FILE\n"
     "Print the chunk tree as it stands in FILE, one chunk a line: offset, identifier, declared\n"
     "length, and the chunk's name indented by its depth. Names in upper case are chunks the\n"
     "importer acts on; lower-case names are other known chunks. Marks in brackets show\n"
     "anomalies: [length below 6], [past parent end], [past end of file], [truncated: ...].\n"
     "Nested chunks deeper than 32 levels are not listed.\n"
     "\n"
     "Exit status: 0 listed, 1 FILE cannot be opened or does not begin with PRIMARY,\n"
     "2 usage error.\n",
     runTree, false},
    {"summary",
     "Usage: 3ds-inspect summary FILE\n"
     "       3ds-inspect summary --materials FILE\n"
     "Import FILE and print its objects (vertex, face and texture coordinate counts, material,\n"
     "then its material groups with their face counts and whether it has smoothing groups),\n"
     "its materials (colour, bitmap file and whether that file exists relative to the working\n"
     "directory, where the viewer opens it), totals, what the import changed to make the model\n"
     "safe to draw, and whether the file ended early. With --materials, each material is\n"
     "followed by its further chunks: colours, percentages, sides, wire, shading and maps.\n"
     "\n"
     "Exit status: 0 the import succeeded, 1 it failed, 2 usage error.\n",
     runSummary, false, true},
};

// Matches the whole name, case included, so neither 'sum' nor 'JSON' finds a command. The pointer
// leads into the constant table and stays valid for the whole run; null means no match.
const Command* findCommand(const char* name) {
    for (const Command& c : COMMANDS) {
        if (std::strcmp(c.name, name) == 0) return &c;
    }
    return nullptr;
}

bool isHelp(const char* arg) { return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0; }

// helpTopic is either empty or a command name with a space after it, because it is printed right
// before --help: "json " gives '3ds-inspect json --help' and "" gives '3ds-inspect --help'.
int usageError(const char* message, const char* detail, const char* helpTopic) {
    std::fprintf(stderr, "3ds-inspect: %s%s (try '3ds-inspect %s--help')\n", message, detail, helpTopic);
    return EXIT_USAGE;
}

// Expects argv[1] to be the word help. With nothing after it the general help is printed, and with
// one argument the help of that command, on standard output with status 0.
int helpCommand(int argc, char** argv) {
    if (argc == 2) {
        std::fputs(TOOL_HELP, stdout);
        return EXIT_OK;
    }
    if (argc > 3) return usageError("help: too many arguments", "", "");
    if (const Command* c = findCommand(argv[2])) {
        std::fputs(c->help, stdout);
        return EXIT_OK;
    }
    return usageError("help: unknown command: ", argv[2], "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("missing command", "", "");
    const char* name = argv[1];
    if (isHelp(name)) {
        std::fputs(TOOL_HELP, stdout);
        return EXIT_OK;
    }
    if (std::strcmp(name, "--version") == 0) {
        std::printf("3ds-inspect %s\n%s\n", V3DS_VERSION, V3DS_LICENCE_LINE);
        return EXIT_OK;
    }
    if (std::strcmp(name, "help") == 0) return helpCommand(argc, argv);
    // Comes after the options valid without a command, so that those are not refused here.
    if (name[0] == '-') return usageError("unknown option: ", name, "");
    const Command* command = findCommand(name);
    if (!command) return usageError("unknown command: ", name, "");

    // Holds the command's name and a space for usageError. The longest name, summary, takes 9
    // bytes with the space and the NUL; snprintf would cut a longer one instead of overrunning.
    char topic[32];
    std::snprintf(topic, sizeof topic, "%s ", command->name);
    const char* path = nullptr;
    // Turns false at "--". From then on each argument is taken as a file name, so 'json --
    // --groups' opens a file called --groups.
    bool options = true;
    bool groups = false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        // Help is answered as soon as it is met, so it needs no FILE, but a mistake earlier on the
        // line is reported first.
        if (options && isHelp(arg)) {
            std::fputs(command->help, stdout);
            return EXIT_OK;
        }
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(arg, "--memory-limit") == 0) {
            // The test for a last argument comes first, so parseByteCount never gets the null
            // pointer that ends argv.
            if (i + 1 == argc || !parseByteCount(argv[i + 1], memoryOption.bytes))
                return usageError("--memory-limit needs a byte count", "", topic);
            // Recorded apart from the number because 0 is a valid value, meaning no limit, and
            // must differ from an option that was not given.
            memoryOption.given = true;
            // Steps over the byte count, which would otherwise be taken as the file path.
            ++i;
        } else if (options && command->takesGroups && std::strcmp(arg, "--groups") == 0) {
            groups = true;
        } else if (options && command->takesMaterials && std::strcmp(arg, "--materials") == 0) {
            materialsOption = true;
        } else if (options && command->takesGroups && std::strcmp(arg, "--nodes") == 0) {
            withNodes = true;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            // Stands after the known options, or it would refuse them too. A lone "-" has no
            // second character, passes this test and is taken as a path.
            return usageError("unknown option: ", arg, topic);
        } else if (path) {
            return usageError("too many arguments", "", topic);
        } else {
            path = arg;
        }
    }
    // Tests the pointer, not the text: an empty argument counts as a given path.
    if (!path) return usageError("missing FILE", "", topic);
    return command->run(path, groups);
}
