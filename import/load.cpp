// SPDX-License-Identifier: MIT
// The owning load calls: one ImporterCore walks the path, the bytes or the stream, and the
// result keeps what it said, with the message made once.
#include "import3ds/load.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <new>
#include <utility>

#include "importer_core.h"

namespace import3ds {

// Runs an import and packs its outcome into a LoadResult. Each load call hands runLoad a lambda
// that starts the core on its kind of input; runLoad sets the options, lets the core fill the
// result's own model, then copies the status, error and report into the LoadState and formats the
// message while the core still exists. A LoadResult owns its model's arrays and its state, except
// the one shared state from noMemoryState, which must not be written or deleted. A moved-from
// result has a null state, and its accessors then return fixed values.
class LoadState {
public:
    // Starts as a failure, so a state that no load has filled in does not read as success.
    ImportStatus status = ImportStatus::CannotOpen;
    int systemError = 0;
    bool endedEarly = false;
    SafetyReport report;
    // Fixed arrays need no allocation of their own, so a message can be written even when memory
    // has run out; snprintf cuts longer text. The pointers message() and openProblem() return
    // point into this state and end with it.
    char message[512] = "";
    char openProblem[64] = "";
};

// The helpers in the unnamed namespace reach a LoadResult's constructor and state_ through this
// struct alone.
struct LoadAccess {
    static LoadResult make() { return LoadResult(); }
    static LoadState* state(LoadResult& result) { return result.state_; }
};

namespace {

// The state of every load that could not get memory for its own records; never released.
LoadState* noMemoryState() {
    // Static storage, so it is there when allocating a LoadState has failed. Several results may
    // share it, which is why each delete of a state first compares against it.
    static LoadState state = [] {
        LoadState s;
        s.status = ImportStatus::MemoryLimit;
        s.systemError = ENOMEM;
        std::snprintf(s.message, sizeof s.message, "out of memory before the import could start");
        return s;
    }();
    return &state;
}

// The options that `options.version` says the caller knows; the others keep their defaults.
LoadOptions knownOptions(const LoadOptions& options) {
    LoadOptions known;
    // Below version 1 no other field is read, not even the name or the log.
    if (options.version < 1) return known;
    known.keepFaceGroups = options.keepFaceGroups;
    known.log = options.log;
    known.memoryLimit = options.memoryLimit;
    known.name = options.name;
    known.keepMaterialDetails = options.keepMaterialDetails;
    known.keepKeyframer = options.keepKeyframer;
    return known;
}

// Needs status and systemError already stored in the state, and the core still alive, since some
// texts come from it.
void describe(LoadState& state, const ImporterCore& core, const char* name) {
    char* out = state.message;
    const size_t size = sizeof state.message;
    switch (state.status) {
        case ImportStatus::Complete: std::snprintf(out, size, "%s: read to its end", name); break;
        case ImportStatus::CannotOpen:
            std::snprintf(out, size, "%s: cannot open: %s", name, std::strerror(state.systemError));
            break;
        case ImportStatus::NotRegularFile:
            std::snprintf(out, size, "%s: cannot read: it is %s, not a regular file", name, core.openProblem());
            break;
        case ImportStatus::NotA3ds:
            // A system error here means that reading failed, so the text does not blame the file's
            // format.
            if (state.systemError != 0)
                std::snprintf(out, size, "%s: read error: %s", name, std::strerror(state.systemError));
            else
                std::snprintf(out, size, "%s: not a 3DS file: it does not begin with a PRIMARY chunk", name);
            break;
        case ImportStatus::EndedEarly:
            if (state.systemError != 0)
                std::snprintf(out, size, "%s: read error inside a chunk (%s); the model holds what was read before",
                              name, std::strerror(state.systemError));
            else
                std::snprintf(out, size, "%s: the file ended inside a chunk; the model holds what was read before",
                              name);
            break;
        case ImportStatus::MemoryLimit:
            // Tells the configured limit from a failed allocation, which reaches the same status
            // with no limit to quote.
            if (core.limitReached_)
                std::snprintf(out, size,
                              "%s: the import reached its memory limit of %" PRIu64
                              " bytes; the model holds what was read before",
                              name, core.memoryLimit_);
            else
                std::snprintf(out, size, "%s: out of memory; the model holds what was read before", name);
            break;
    }
}

template <typename Start>
LoadResult runLoad(const LoadOptions& given, const char* defaultName, Start&& start) {
    const LoadOptions options = knownOptions(given);
    const char* name = options.name ? options.name : defaultName;
    LoadResult result = LoadAccess::make();
    LoadState* state = LoadAccess::state(result);
    // With the shared state there is nowhere to record an outcome, so no core is made and the
    // import does not start.
    ImporterCore* core = state != noMemoryState() ? new (std::nothrow) ImporterCore : nullptr;
    if (!core) {
        if (options.log)
            std::fprintf(options.log, "The import of %s ran out of memory: the model holds what was read before.\n",
                         name ? name : "");
        // Only a state of the result's own is written; the shared one already carries its status
        // and message.
        if (state != noMemoryState()) {
            state->status = ImportStatus::MemoryLimit;
            state->systemError = ENOMEM;
            std::snprintf(state->message, sizeof state->message, "%s: out of memory before the import could start",
                          name ? name : "");
        }
        return result;
    }
    core->log_ = options.log;
    core->memoryLimit_ = options.memoryLimit;
    core->keepFaceGroups_ = options.keepFaceGroups;
    core->keepMaterialDetails_ = options.keepMaterialDetails;
    core->keepKeyframer_ = options.keepKeyframer;
    // The core fills the model inside the result, so whatever was read before an early stop stays
    // with the result.
    start(*core, result.model(), name);
    state->status = core->status_;
    state->endedEarly = core->ended_;
    state->report = core->report_;
    // The first match wins: an open error, then a read error, then ENOMEM for a failed allocation.
    // Reaching the configured limit without a read error leaves systemError at 0.
    if (core->status_ == ImportStatus::CannotOpen) state->systemError = core->openError_;
    else if (core->readError_ != 0) state->systemError = core->readError_;
    else if (core->status_ == ImportStatus::MemoryLimit && !core->limitReached_) state->systemError = ENOMEM;
    describe(*state, *core, name ? name : "");
    // Copied because the core is deleted next and the result must keep the text.
    std::snprintf(state->openProblem, sizeof state->openProblem, "%s", core->openProblem());
    delete core;
    return result;
}

}  // namespace

LoadResult::LoadResult() : model_(), state_(new (std::nothrow) LoadState) {
    // A constructed result thus always has a state; null is left to mean moved from.
    if (!state_) state_ = noMemoryState();
}

LoadResult::LoadResult(LoadResult&& other) noexcept : model_(std::move(other.model_)), state_(other.state_) {
    // Emptying the source leaves its destructor nothing to free, so the arrays have one owner.
    other.model_ = Model{};
    other.state_ = nullptr;
}

LoadResult& LoadResult::operator=(LoadResult&& other) noexcept {
    // Without this test, self-assignment would free the arrays and the state and then go on using
    // them.
    if (this != &other) {
        freeModelArrays(model_);
        if (state_ != noMemoryState()) delete state_;
        model_ = std::move(other.model_);
        state_ = other.state_;
        other.model_ = Model{};
        other.state_ = nullptr;
    }
    return *this;
}

LoadResult::~LoadResult() {
    freeModelArrays(model_);
    // Deleting the null state of a moved-from result does nothing.
    if (state_ != noMemoryState()) delete state_;
}

ImportStatus LoadResult::status() const { return state_ ? state_->status : ImportStatus::CannotOpen; }

int LoadResult::systemError() const { return state_ ? state_->systemError : 0; }

const char* LoadResult::message() const { return state_ ? state_->message : ""; }

const char* LoadResult::openProblem() const { return state_ ? state_->openProblem : ""; }

bool LoadResult::endedEarly() const { return state_ && state_->endedEarly; }

const SafetyReport& LoadResult::safetyReport() const {
    // Static, so the returned reference stays valid after the call.
    static const SafetyReport none;
    return state_ ? state_->report : none;
}

// Passes the arrays to the caller, who must free them from then on. The result keeps its state, so
// status and message still answer, and its destructor sees an empty model.
Model LoadResult::release() {
    Model handed = std::move(model_);
    model_ = Model{};
    return handed;
}

LoadResult load(const char* path, const LoadOptions& options) {
    LoadOptions named = options;
    // The path replaces any name the caller put in the options; the copy is needed because the
    // options are const.
    named.name = path;
    return runLoad(named, "(no name)", [path](ImporterCore& core, Model& model, const char*) {
        core.importFile(model, path);
    });
}

LoadResult loadBytes(const void* data, size_t size, const LoadOptions& options) {
    // The name passed on is the caller's, or the default in parentheses when the caller gave none.
    return runLoad(options, "(memory)", [data, size](ImporterCore& core, Model& model, const char* name) {
        core.importBytes(model, data, size, name);
    });
}

LoadResult loadStream(FILE* stream, const LoadOptions& options) {
    return runLoad(options, "(stream)", [stream](ImporterCore& core, Model& model, const char* name) {
        core.importStream(model, stream, name);
    });
}

const char* statusName(ImportStatus status) {
    switch (status) {
        case ImportStatus::Complete: return "complete";
        case ImportStatus::CannotOpen: return "cannot open";
        case ImportStatus::NotA3ds: return "not a 3DS file";
        case ImportStatus::EndedEarly: return "ended early";
        case ImportStatus::MemoryLimit: return "memory limit";
        case ImportStatus::NotRegularFile: return "not a regular file";
    }
    // Reached only by a value outside the listed ones, such as an integer cast to the enum.
    return "unknown status";
}

}  // namespace import3ds
