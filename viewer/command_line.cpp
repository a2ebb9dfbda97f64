// SPDX-License-Identifier: MIT
// Sorting the viewer's arguments; its help and version texts.
#include "viewer_files_core/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "v3ds_version.h"

namespace {

// Sorts the program's arguments into file names, options for GLUT and the viewer's own options,
// and settles the mode the viewer runs in. parseCommandLine walks the arguments once, trying the
// GLUT table, then options with a value, then plain flags. The helpers fill one shared
// CommandLine, and a mistake sets its mode to Usage, which ends the walk. The help and version
// texts stand apart and only write to standard output.
struct GlutOption {
    const char* name;
    // True when the next argument belongs to this option and is passed on with it.
    bool takesValue;
};

const GlutOption GLUT_OPTIONS[] = {
    {"-display", true}, {"-geometry", true}, {"-iconic", false}, {"-indirect", false},
    {"-direct", false}, {"-gldebug", false}, {"-sync", false},
};

// Compares whole names, so -geometry=400x300 is not found here and ends as an unknown option.
const GlutOption* findGlutOption(const char* arg) {
    for (const GlutOption& option : GLUT_OPTIONS) {
        if (std::strcmp(arg, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

// The format must hold exactly one %s, filled by arg; a message longer than line.error is cut.
void setUsage(CommandLine& line, const char* format, const char* arg) {
    line.mode = ViewerMode::Usage;
    std::snprintf(line.error, sizeof line.error, format, arg);
}

// One of our options; false when `arg` is none of them.
bool takeOwnOption(const char* arg, CommandLine& line, bool& ownOption) {
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        // The walk goes on after this, so a later mistake still turns the mode into Usage, and of
        // --help and --version the last one counts.
        line.mode = ViewerMode::Help;
    } else if (std::strcmp(arg, "--version") == 0) {
        line.mode = ViewerMode::Version;
    } else if (std::strcmp(arg, "--quiet") == 0 || std::strcmp(arg, "-q") == 0) {
        line.quiet = true;
    } else if (std::strcmp(arg, "--spin") == 0) {
        line.spin = true;
    } else {
        return false;
    }
    ownOption = true;
    return true;
}

// --up and --crease, as "--up y" or "--up=y"; false when `arg` is neither. Moves `i` past
// a separate value.
bool takeValueOption(int argc, char** argv, int& i, CommandLine& line, bool& ownOption) {
    const char* arg = argv[i];
    const char* names[] = {"--up", "--crease"};
    for (const char* name : names) {
        const size_t length = std::strlen(name);
        // The name must be followed by its end or an equals sign: --upper starts with --up but has
        // 'p' next, so it is not taken.
        if (std::strncmp(arg, name, length) != 0 || (arg[length] != '\0' && arg[length] != '=')) {
            continue;
        }
        const char* value = nullptr;
        if (arg[length] == '=') {
            value = arg + length + 1;
        } else if (i + 1 < argc) {
            // The next argument is the value whatever it looks like, even another option.
            value = argv[++i];
        } else {
            setUsage(line, "option %s needs a value", name);
            // True although the value is missing: false would let the caller replace this message
            // with the one for unknown options.
            return true;
        }
        ownOption = true;
        // The third character tells the two names apart; a further name in the list needs its own
        // test, or its value would be read as an angle.
        if (name[2] == 'u') {
            if (!parseUpAxis(value, line.up)) {
                setUsage(line, "--up: '%s' is not z or y", value);
            }
            return true;
        }
        char* end = nullptr;
        const double degrees = std::strtod(value, &end);
        // The whole value has to be a number: 60deg stops at 'd', and an empty value reads
        // nothing. The range test is negated because comparisons with nan are false, so nan is
        // rejected too.
        if (end == value || *end != '\0' || !(degrees >= 0.0 && degrees <= 180.0)) {
            setUsage(line, "--crease: '%s' is not an angle from 0 to 180", value);
        } else {
            line.creaseDegrees = static_cast<float>(degrees);
        }
        return true;
    }
    return false;
}

}  // namespace

// The caller owns both arrays, which receive pointers and no copies, so they and argv must outlive
// line. Counting the closing null, an argc of at least 1 needs room for argc entries in files and
// argc + 1 in glutArgs.
void parseCommandLine(int argc, char** argv, const char** files, const char** glutArgs, CommandLine& line) {
    line = CommandLine();
    line.files = files;
    line.glutArgs = glutArgs;
    // glutInit expects the layout of argv, with the program's name first.
    glutArgs[line.glutArgCount++] = argc > 0 ? argv[0] : "3ds-viewer";
    bool ownOption = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc && line.mode != ViewerMode::Usage; ++i) {
        const char* arg = argv[i];
        // A lone - and an empty argument count as files, as does everything after --.
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            files[line.fileCount++] = arg;
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            ownOption = true;
        } else if (const GlutOption* glut = findGlutOption(arg)) {
            glutArgs[line.glutArgCount++] = arg;
            if (glut->takesValue) {
                if (i + 1 >= argc) {
                    setUsage(line, "option %s needs a value", arg);
                    break;
                }
                glutArgs[line.glutArgCount++] = argv[++i];
            }
        } else if (!takeValueOption(argc, argv, i, line, ownOption) && !takeOwnOption(arg, line, ownOption)) {
            setUsage(line, "unknown option %s (see --help)", arg);
        }
    }
    files[line.fileCount] = nullptr;
    glutArgs[line.glutArgCount] = nullptr;
    // These modes stand even when files were named as well.
    if (line.mode == ViewerMode::Help || line.mode == ViewerMode::Version || line.mode == ViewerMode::Usage) {
        return;
    }
    if (line.fileCount > 0) {
        line.mode = ViewerMode::Files;
    } else if (ownOption) {
        // --spin without a file is a mistake, while no arguments at all, or only GLUT's, leave the
        // mode at its default.
        setUsage(line, "%s", "no model file given (see --help)");
    }
}

// The option names are repeated here by hand, so a change to GLUT_OPTIONS or to the parsing above
// has to be made in this text too.
void printHelp() {
    std::fputs(
        "Usage: 3ds-viewer [OPTION]... [FILE]...\n"
        "Show 3DS models in an OpenGL window.\n"
        "\n"
        "Without FILE, shows bed29.3ds and Banana.3ds from the working directory, spinning,\n"
        "until Escape. With FILEs, shows the first one that can be read, framed, and lets you\n"
        "turn it with the mouse; n and p go through the others.\n"
        "\n"
        "Options:\n"
        "  -q, --quiet      no import progress on standard output\n"
        "      --spin       start with the model spinning\n"
        "      --up z|y     the file's axis that points up (default z, the 3DS convention)\n"
        "      --crease DEG objects without smoothing groups keep edges sharper than DEG\n"
        "                   degrees sharp (0 to 180, default 60)\n"
        "  -h, --help       print this help and exit\n"
        "      --version    print the version and exit\n"
        "  --               every later argument is a FILE\n"
        "GLUT's options are passed on: -display NAME, -geometry WxH, -iconic, -indirect,\n"
        "-direct, -gldebug, -sync.\n"
        "\n"
        "Mouse:\n"
        "  left drag                 orbit around the model's centre\n"
        "  right drag, wheel         zoom\n"
        "  middle or shift+left drag pan\n"
        "Keys:\n"
        "  r, Home        reset the view          f        frame the model again\n"
        "  space          start/stop spinning     w        wireframe on/off\n"
        "  t              textures on/off         l        lighting on/off\n"
        "  u              up axis z/y             o        transparency on/off\n"
        "  n, PageDown    next file               p, PageUp previous file\n"
        "  s              save the window as 3ds-viewer-NNN.png in the working directory\n"
        "  h, ?           show/hide the help      q, Escape quit\n"
        "\n"
        "Exit status: 0 when ended with q or Escape; 1 when no FILE can be shown or no\n"
        "display can be opened; 2 on a command-line mistake.\n"
        "A file that cannot be read or is not a 3DS file is reported on standard error and\n"
        "skipped; a file that ends early is shown with a note in the window's title.\n",
        stdout);
}

void printVersion() { std::printf("3ds-viewer %s\n%s\n", V3DS_VERSION, V3DS_LICENCE_LINE); }
