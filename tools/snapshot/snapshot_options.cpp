// SPDX-License-Identifier: MIT
#include "snapshot_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/offscreen_context.h"
#include "snapshot_png/parse_integer.h"

namespace {

// Frames beyond this would take seconds just to count their spin.
const long long MAX_FRAME = 100000000LL;
// Bounds only what -j may ask for. Without -j the count stays 0 and runPictures uses the number of
// cores, which is not held to this limit.
const long long MAX_JOBS = 256;

// The size is plain text here; it has to follow SCENE_WIDTH and SCENE_HEIGHT if they change.
const char* const SCENE_HELP =
    "usage: 3ds-snapshot scene --frame N OUT.png\n"
    "  The viewer's frame N (0 = the first) of bed29.3ds and Banana.3ds from the working\n"
    "  directory, 700x500, exactly as the viewer draws it.\n";

// Limits and defaults are written out by hand, so a changed default in SnapshotOptions needs an
// edit here too. --memory-limit is listed although Parser has no branch for it: main removes it
// with takeMemoryLimitOption before parsing.
const char* const MODEL_HELP =
    "usage: 3ds-snapshot model [OPTIONS] FILE.3ds OUT.png\n"
    "       3ds-snapshot model [OPTIONS] --out-dir DIR FILE.3ds...\n"
    "  One model in a three-quarter view under neutral white light; with --out-dir, each\n"
    "  FILE becomes DIR/NAME.png (NAME: the file name without its .3ds extension).\n"
    "  --size WxH         picture size, 512x512 unless given (sides 1 to 8192)\n"
    "  --yaw DEG          turn the model about its vertical axis\n"
    "  --background COLOR black, white, grey, red, green, blue, yellow, cyan, magenta or\n"
    "                     #rrggbb; transparent unless given\n"
    "  --up z|y           the file's axis that points up (default z, the 3DS convention)\n"
    "  --crease DEG       objects without smoothing groups keep edges sharper than DEG\n"
    "                     degrees sharp (0 to 180, default 60)\n"
    "  -j N               files drawn at once with --out-dir (default: one per core)\n"
    "  --memory-limit BYTES  the most one import may allocate for its model (0: no limit;\n"
    "                     default 64 x the file's size + 64 MiB, at most 256 MiB)\n"
    "  --at FRAME         the scene of the file's keyframer at FRAME (fractions allowed):\n"
    "                     every instance of a mesh drawn where its node puts it\n"
    "  --camera NAME      the scene seen through the file's camera NAME (its lens as the\n"
    "                     field of view), at --at FRAME or the file's current frame\n"
    "  --                 every later word is a file\n";

// Leaves out --size, --at and --camera, which Parser::check refuses for this form.
const char* const THUMBNAIL_HELP =
    "usage: 3ds-snapshot -s SIZE [OPTIONS] INPUT OUTPUT\n"
    "       3ds-snapshot -s SIZE [OPTIONS] --out-dir DIR FILE.3ds...\n"
    "  A SIZE x SIZE thumbnail (RGBA PNG, transparent background) in the freedesktop\n"
    "  thumbnailer form. Options: --yaw, --background, --up, --crease, -j,\n"
    "  --memory-limit, -- as for model.\n";

const char* const GENERAL_HELP =
    "usage: 3ds-snapshot scene --frame N OUT.png\n"
    "       3ds-snapshot model [OPTIONS] FILE.3ds OUT.png | --out-dir DIR FILE.3ds...\n"
    "       3ds-snapshot -s SIZE [OPTIONS] INPUT OUTPUT | --out-dir DIR FILE.3ds...\n"
    "       3ds-snapshot --version\n"
    "  Pictures of 3DS files drawn offscreen with the viewer's code, written as PNG.\n"
    "  '3ds-snapshot COMMAND --help' describes each command's options.\n"
    "  Exit status: 0 success, 1 a file could not be drawn or written, 2 wrong command line.\n";

// Splits at the first 'x', so "640x480" gives 640 and 480. Both sides are parsed before either is
// stored, which leaves width and height unchanged on failure.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    long long a = 0;
    long long b = 0;
    // The npos test must come first, as the later operands use x as a position in the text.
    if (x == std::string::npos || !parseInteger(text.substr(0, x).c_str(), 1, OffscreenContext::MAX_SIDE, a) ||
        !parseInteger(text.c_str() + x + 1, 1, OffscreenContext::MAX_SIDE, b)) {
        return false;
    }
    width = static_cast<int>(a);
    height = static_cast<int>(b);
    return true;
}

// Also reads the frame of --at, so it checks only that the whole word is a finite number; ranges
// are the caller's task.
bool parseDegrees(const char* text, double& degrees) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod reports a range error only through errno, hence the reset above. The other tests
    // refuse a word without a number, trailing text as in "45deg", and "inf" or "nan", which
    // strtod itself accepts.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    degrees = v;
    return true;
}

std::string quoted(const char* text) { return std::string("'") + text + "'"; }

// Reads argv in one pass, writing straight into the caller's SnapshotOptions, and then checks the
// combination. The flags record what the options alone cannot show: "--size 512x512" leaves the
// same values as no --size, yet scene must refuse it. The object keeps a reference to the options
// and the argv pointer, so both must outlive it.
class Parser {
public:
    Parser(int argc, char** argv, SnapshotOptions& o) : argc_(argc), argv_(argv), o_(o) {}

    bool run(std::string& error);

private:
    bool option(int& i, std::string& error);
    // Moves i onto the value, so the loop in run() goes on after it: with --yaw at 2, the value is
    // word 3 and the next word read is 4. The value may begin with '-', which is how "--yaw -30"
    // works.
    bool value(int& i, const char*& text, std::string& error) {
        if (i + 1 >= argc_) {
            error = std::string(argv_[i]) + " needs a value";
            return false;
        }
        text = argv_[++i];
        return true;
    }
    // Judges the options and paths together, after the last word, so their order on the line does
    // not matter.
    bool check(std::string& error) const;

    int argc_;
    char** argv_;
    SnapshotOptions& o_;
    bool sizeGiven_ = false;
    bool yawGiven_ = false;
    bool backgroundGiven_ = false;
    bool jobsGiven_ = false;
    // Holds the later of the two when both are given, and is used only to name the option in
    // scene's error.
    const char* lookGiven_ = nullptr;  // --up or --crease
};

// Handles the option at argv_[i] whatever the command is; check() decides afterwards whether it
// fits. A new option that does not suit every form therefore needs a test there as well. A
// repeated option overrides its earlier value.
bool Parser::option(int& i, std::string& error) {
    const std::string name = argv_[i];
    const char* text = nullptr;
    if (name == "--help" || name == "-h") {
        o_.help = true;
        return true;
    }
    if (name == "--frame") {
        if (!value(i, text, error)) return false;
        // The lower bound of 0 keeps -1 free to mean that --frame was not given, which check()
        // relies on.
        if (!parseInteger(text, 0, MAX_FRAME, o_.frame)) {
            error = "--frame: " + quoted(text) + " is not a whole number from 0 to " + std::to_string(MAX_FRAME);
            return false;
        }
        return true;
    }
    if (name == "--size") {
        if (!value(i, text, error)) return false;
        if (!parseSize(text, o_.width, o_.height)) {
            error = "--size: " + quoted(text) + " is not WIDTHxHEIGHT with sides from 1 to " +
                    std::to_string(OffscreenContext::MAX_SIDE);
            return false;
        }
        sizeGiven_ = true;
        return true;
    }
    if (name == "--yaw") {
        if (!value(i, text, error)) return false;
        if (!parseDegrees(text, o_.yaw)) {
            error = "--yaw: " + quoted(text) + " is not a number";
            return false;
        }
        yawGiven_ = true;
        return true;
    }
    if (name == "--at") {
        if (!value(i, text, error)) return false;
        // Fractions such as 12.5 pass. o_.at may already hold a refused number here, which is
        // harmless because a failed parse leaves the options unusable.
        if (!parseDegrees(text, o_.at) || !(o_.at >= 0.0) || o_.at > 2147483647.0) {
            error = "--at: " + quoted(text) + " is not a frame from 0 on";
            return false;
        }
        o_.atGiven = true;
        return true;
    }
    if (name == "--camera") {
        if (!value(i, text, error)) return false;
        o_.camera = text;
        return true;
    }
    if (name == "--background") {
        if (!value(i, text, error)) return false;
        if (!parseBackground(text, o_.background)) {
            error = "--background: " + quoted(text) + " is not a colour name or #rrggbb";
            return false;
        }
        backgroundGiven_ = true;
        return true;
    }
    if (name == "--up") {
        if (!value(i, text, error)) return false;
        if (!parseUpAxis(text, o_.up)) {
            error = "--up: " + quoted(text) + " is not z or y";
            return false;
        }
        lookGiven_ = "--up";
        return true;
    }
    if (name == "--crease") {
        if (!value(i, text, error)) return false;
        double degrees = 0;
        // Parsed into a local double, so only an angle within range is narrowed to float and
        // stored.
        if (!parseDegrees(text, degrees) || !(degrees >= 0.0 && degrees <= 180.0)) {
            error = "--crease: " + quoted(text) + " is not an angle from 0 to 180";
            return false;
        }
        o_.creaseDegrees = static_cast<float>(degrees);
        lookGiven_ = "--crease";
        return true;
    }
    if (name == "--out-dir") {
        if (!value(i, text, error)) return false;
        // An empty outDir stands for the single-picture form, so an empty name would be taken as
        // no --out-dir at all.
        if (text[0] == '\0') {
            error = "--out-dir: the folder name is empty";
            return false;
        }
        o_.outDir = text;
        return true;
    }
    if (name == "-j" || name == "--jobs") {
        if (!value(i, text, error)) return false;
        long long jobs = 0;
        if (!parseInteger(text, 1, MAX_JOBS, jobs)) {
            // Uses name, so the message repeats the spelling that was typed, -j or --jobs.
            error = name + ": " + quoted(text) + " is not a job count from 1 to " + std::to_string(MAX_JOBS);
            return false;
        }
        o_.jobs = static_cast<int>(jobs);
        jobsGiven_ = true;
        return true;
    }
    error = "unknown option " + quoted(argv_[i]);
    return false;
}

// The first word selects the form and the rest are options and paths in any order. Help and
// version requests in that first place return at once, without looking at later words.
bool Parser::run(std::string& error) {
    if (argc_ < 2) {
        error = "no command given";
        return false;
    }
    const std::string command = argv_[1];
    // Index of the first word after the command; -s moves it to 3 because SIZE takes word 2.
    int first = 2;
    if (command == "scene") {
        o_.command = SnapshotCommand::Scene;
    } else if (command == "model") {
        o_.command = SnapshotCommand::Model;
    } else if (command == "-s") {
        o_.command = SnapshotCommand::Thumbnail;
        long long side = 0;
        if (argc_ < 3) {
            error = "-s needs a value";
            return false;
        }
        // Tested before the size, or "-s --help" would be reported as a bad SIZE.
        if (std::strcmp(argv_[2], "--help") == 0 || std::strcmp(argv_[2], "-h") == 0) {
            o_.help = true;
            return true;
        }
        if (!parseInteger(argv_[2], 1, OffscreenContext::MAX_SIDE, side)) {
            error = "-s: " + quoted(argv_[2]) + " is not a size from 1 to " + std::to_string(OffscreenContext::MAX_SIDE);
            return false;
        }
        // Leaves sizeGiven_ false, so check() can still tell a separate --size from this one.
        o_.width = o_.height = static_cast<int>(side);
        first = 3;
    } else if (command == "--help" || command == "-h") {
        o_.command = SnapshotCommand::Help;
        return true;
    } else if (command == "--version") {
        o_.command = SnapshotCommand::Version;
        return true;
    } else {
        // Options cannot come before the command: "--yaw 30 model" ends here as an unknown option.
        error = (command[0] == '-' ? "unknown option " : "unknown command ") + quoted(argv_[1]);
        return false;
    }
    bool onlyPaths = false;
    for (int i = first; i < argc_; ++i) {
        const char* word = argv_[i];
        // A lone "-" and an empty word count as paths, as does everything after "--". Option
        // values do not reach this test, since option() has moved i past them.
        if (onlyPaths || word[0] != '-' || word[1] == '\0') {
            o_.paths.push_back(word);
        } else if (std::strcmp(word, "--") == 0) {
            onlyPaths = true;
        } else if (!option(i, error)) {
            return false;
        }
    }
    // With --help the combination is not checked, so "model --help" works without any file. An
    // unknown option or a bad value still fails in the loop.
    return o_.help || check(error);
}

// The error text is also the verdict, so it must come in empty: a message left from an earlier
// call would make a correct line fail.
bool Parser::check(std::string& error) const {
    if (o_.command == SnapshotCommand::Scene) {
        // Names one option even if several are out of place, in this fixed order. The chain ends
        // in lookGiven_, which is null when neither --up nor --crease was given.
        const char* extra = sizeGiven_ ? "--size" : yawGiven_ ? "--yaw" : backgroundGiven_ ? "--background"
                            : jobsGiven_ ? "-j" : !o_.outDir.empty() ? "--out-dir" : lookGiven_;
        if (extra != nullptr) {
            error = std::string(extra) + " is not an option of scene";
        } else if (o_.frame < 0) {
            error = "scene needs --frame N";
        } else if (o_.paths.size() != 1) {
            error = o_.paths.empty() ? "scene needs OUT.png" : "scene takes one OUT.png, not " +
                                                                    std::to_string(o_.paths.size());
        }
        return error.empty();
    }
    // Only model and -s get this far: scene has returned above, and run() does not check help or
    // version.
    const char* form = commandWord(o_.command);
    if ((o_.atGiven || !o_.camera.empty()) && o_.command != SnapshotCommand::Model) {
        error = std::string(o_.atGiven ? "--at" : "--camera") + " is not an option of " + form;
    } else if (o_.frame >= 0) {
        error = std::string("--frame is not an option of ") + form;
    } else if (sizeGiven_ && o_.command == SnapshotCommand::Thumbnail) {
        error = "--size is not an option of -s: SIZE gives both sides";
    } else if (!o_.outDir.empty() && o_.paths.empty()) {
        error = std::string(form) + " --out-dir needs at least one FILE";
    } else if (o_.outDir.empty() && jobsGiven_) {
        // Comes before the path counts, so "model -j 4 a.3ds b.3ds c.3ds" is told about --out-dir
        // and not about too many files.
        error = "-j works with --out-dir";
    } else if (o_.outDir.empty() && o_.paths.size() < 2) {
        // paths[0] is read only when there is a path: "model a.3ds" gives "model needs an OUTPUT
        // after a.3ds".
        error = std::string(form) + (o_.paths.empty() ? " needs an INPUT and an OUTPUT" : " needs an OUTPUT after " + o_.paths[0]);
    } else if (o_.outDir.empty() && o_.paths.size() > 2) {
        error = std::string(form) + " takes one INPUT and one OUTPUT; for more files use --out-dir DIR";
    }
    return error.empty();
}

}  // namespace

// Resets the options first, so nothing from an earlier parse remains. After a failure they are
// partly filled, but the command is kept as far as it was recognised, and main uses it to point to
// the right help.
bool parseSnapshotOptions(int argc, char** argv, SnapshotOptions& options, std::string& error) {
    options = SnapshotOptions();
    Parser parser(argc, argv, options);
    return parser.run(error);
}

// Version has no text of its own and gets the general help, like Help.
const char* snapshotHelp(SnapshotCommand command) {
    switch (command) {
    case SnapshotCommand::Scene:
        return SCENE_HELP;
    case SnapshotCommand::Model:
        return MODEL_HELP;
    case SnapshotCommand::Thumbnail:
        return THUMBNAIL_HELP;
    default:
        return GENERAL_HELP;
    }
}

// Empty for Help and Version, which main tests so that its hint reads "3ds-snapshot --help"
// without a double space.
const char* commandWord(SnapshotCommand command) {
    switch (command) {
    case SnapshotCommand::Scene:
        return "scene";
    case SnapshotCommand::Model:
        return "model";
    case SnapshotCommand::Thumbnail:
        return "-s";
    default:
        return "";
    }
}
