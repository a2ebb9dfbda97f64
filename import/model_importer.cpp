// SPDX-License-Identifier: MIT
// Import driver, reader verbs and the scene walker (PRIMARY and editor block levels).
#include "importer_core.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>

#include "import3ds/chunk_ids.h"
#include "chunk_walker.h"
#include "import3ds/little_endian.h"
#include "material_index.h"
#include "import3ds/regular_file.h"

namespace import3ds {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "vertex and texture coordinate lists are read straight into float arrays");
static_assert(sizeof(Vec3) == 12 && sizeof(Vec2) == 8, "the file's record layouts are the arrays' layouts");

ImporterCore::ImporterCore()
    : current(&rootRecord_),
      scratch(&scratchRecord_),
      log_(stdout),
      materialIndex_(new (std::nothrow) MaterialIndex),
      skipArea_(new (std::nothrow) uint32_t[SKIP_BUFFER_WORDS]),
      skipAreaBytes_(SKIP_BUFFER_WORDS * 4) {
    if (!skipArea_) {
        skipArea_ = fallbackSkipArea_;
        skipAreaBytes_ = sizeof fallbackSkipArea_;
    }
}

ImporterCore::~ImporterCore() {
    closeFile();
    delete materialIndex_;
    if (skipArea_ != fallbackSkipArea_) delete[] skipArea_;
}

void ImporterCore::say(const char* format, ...) {
    if (!log_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
}

void ImporterCore::reset() {
    ended_ = false;
    halted_ = false;
    limitReached_ = false;
    openError_ = 0;
    notRegularKind_ = nullptr;
    readError_ = 0;
    held_ = 0;
    objectListBytes_ = 0;
    materialListBytes_ = 0;
    depth_ = 0;
    report_ = SafetyReport{};
    if (materialIndex_) materialIndex_->clear();
}

bool ImporterCore::importFile(Model& model, const char* fileName) {
    reset();
    const OpenedFile opened = openRegularFile(fileName);
    file = opened.file;
    openError_ = opened.error;
    notRegularKind_ = opened.kind;
    if (opened.kind) {
        status_ = ImportStatus::NotRegularFile;
        say("Unable to read the file: %s is %s, not a regular file!", fileName, opened.kind);
        return false;
    }
    if (!file) {
        status_ = ImportStatus::CannotOpen;
        say("Unable to find the file: %s!", fileName ? fileName : "");
        errno = openError_;  // as the failed open left it, whatever the log's write did
        return false;
    }
    ownsFile_ = true;
    return run(model, fileName);
}

bool ImporterCore::importStream(Model& model, FILE* stream, const char* name) {
    reset();
    if (!stream) {
        status_ = ImportStatus::CannotOpen;
        openError_ = EBADF;
        say("Unable to find the file: %s!", name);
        return false;
    }
    file = stream;
    ownsFile_ = false;
    return run(model, name);
}

bool ImporterCore::importBytes(Model& model, const void* data, size_t size, const char* name) {
    reset();
    if (!data && size > 0) {
        status_ = ImportStatus::CannotOpen;
        openError_ = EINVAL;
        say("Unable to find the file: %s!", name);
        return false;
    }
    bytes_ = static_cast<const uint8_t*>(data);
    byteCount_ = size;
    bytePosition_ = 0;
    return run(model, name);
}

bool ImporterCore::run(Model& model, const char* name) {
    say("\n\n******************************************\nOpening %s file\n", name);

    // A file too short to hold an identifier leaves id at 0 and fails the test.
    readHeader(*current);
    if (current->id != PRIMARY) {
        status_ = ImportStatus::NotA3ds;
        say("Unable to load PRIMARY chuck from file: %s!", name);
        closeFile();
        return false;
    }
    parseSceneChunks(model, *current);
    // Whichever came first: a read that ran past the end stops the walk before any
    // allocation could, and after a halt nothing more is read.
    const bool endedFirst = ended_;

    padShortTexCoordLists(model);
    makeModelSafeToDraw(model, report_);
    buildVertexNormals(model);
    closeFile();
    if (ended_) say("The file %s ended inside a chunk: the model holds what was read before.\n", name);
    if (limitReached_)
        say("The import of %s reached its memory limit of %llu bytes: the model holds what was read before.\n",
            name, static_cast<unsigned long long>(memoryLimit_));
    else if (halted_)
        say("The import of %s ran out of memory: the model holds what was read before.\n", name);
    say("Done with %s file\n******************************************\n\n", name);
    if (endedFirst || (ended_ && !halted_)) status_ = ImportStatus::EndedEarly;
    else if (halted_) status_ = ImportStatus::MemoryLimit;
    else status_ = ImportStatus::Complete;
    return status_ == ImportStatus::Complete;
}

const char* ImporterCore::openProblem() const {
    if (status_ == ImportStatus::NotRegularFile && notRegularKind_) return notRegularKind_;
    if (status_ != ImportStatus::CannotOpen || openError_ == 0) return "";
    return std::strerror(openError_);
}

void ImporterCore::closeFile() {
    if (file && ownsFile_) std::fclose(file);
    file = nullptr;
    ownsFile_ = false;
    bytes_ = nullptr;
    byteCount_ = 0;
    bytePosition_ = 0;
    current = &rootRecord_;
}

size_t ImporterCore::sourceRead(void* dest, size_t count) {
    if (!file) {
        const size_t left = byteCount_ - bytePosition_;
        const size_t got = count < left ? count : left;
        if (got > 0) std::memcpy(dest, bytes_ + bytePosition_, got);
        bytePosition_ += got;
        return got;
    }
    const size_t got = std::fread(dest, 1, count, file);
    if (got < count && std::ferror(file) && readError_ == 0) readError_ = errno;
    return got;
}

int ImporterCore::sourceGetc() {
    if (!file) return bytePosition_ < byteCount_ ? bytes_[bytePosition_++] : EOF;
    const int c = std::getc(file);
    if (c == EOF && std::ferror(file) && readError_ == 0) readError_ = errno;
    return c;
}

void ImporterCore::addConsumed(ChunkHeader& chunk, uint32_t count) {
    // Saturates rather than wraps: a tally can only grow past 4 GiB in a file that large.
    chunk.consumed = UINT32_MAX - chunk.consumed < count ? UINT32_MAX : chunk.consumed + count;
}

uint32_t ImporterCore::readBytes(ChunkHeader& chunk, void* dest, uint32_t count) {
    if (count == 0 || ended_) return 0;
    const auto got = static_cast<uint32_t>(sourceRead(dest, count));
    addConsumed(chunk, got);
    if (got < count) ended_ = true;
    return got;
}

void ImporterCore::skipBytes(ChunkHeader& chunk, uint32_t count) {
    while (count > 0 && !ended_) {
        const uint32_t piece = count < skipAreaBytes_ ? count : skipAreaBytes_;
        count -= readBytes(chunk, skipArea_, piece);
    }
}

uint32_t ImporterCore::readFixed(ChunkHeader& chunk, void* dest, uint32_t size) {
    const uint32_t left = bytesLeft(chunk);
    const uint32_t got = readBytes(chunk, dest, left < size ? left : size);
    skipRest(chunk);
    return got;
}

uint32_t ImporterCore::readU16(ChunkHeader& chunk) {
    uint8_t b[2] = {0, 0};
    const uint32_t left = bytesLeft(chunk);
    readBytes(chunk, b, left < 2 ? left : 2);
    return loadLe16(b);
}

uint32_t ImporterCore::cutCount(const ChunkHeader& chunk, uint32_t count, uint32_t size) {
    const uint32_t fits = bytesLeft(chunk) / size;
    if (count <= fits) return count;
    ++report_.cutCounts;
    return fits;
}

int32_t ImporterCore::findMaterial(const Model& model, const char* name) {
    if (materialIndex_) return materialIndex_->find(model, name);
    return MaterialIndex::search(model, name);
}

void ImporterCore::readHeader(ChunkHeader& chunk) {
    // 2-byte identifier and 4-byte length, read at once.
    uint8_t b[6] = {0, 0, 0, 0, 0, 0};
    const auto got = ended_ ? 0u : static_cast<uint32_t>(sourceRead(b, sizeof b));
    if (got < sizeof b) ended_ = true;
    chunk.id = static_cast<uint16_t>(loadLe16(b));
    chunk.length = loadLe32(b + 2);
    chunk.consumed = got;
}

int32_t ImporterCore::readName(ChunkHeader& chunk, char (&dest)[NAME_SIZE]) {
    // One byte at a time up to the NUL or the chunk's end. Characters past the 254th are
    // consumed but not stored, so the walk stays in step with the file.
    const uint32_t limit = bytesLeft(chunk);
    uint32_t count = 0;
    uint32_t stored = 0;
    while (count < limit && !ended_) {
        const int c = sourceGetc();
        if (c == EOF) {
            ended_ = true;
            break;
        }
        ++count;
        if (c == 0) break;
        if (stored < NAME_SIZE - 1) dest[stored++] = static_cast<char>(c);
    }
    dest[stored] = '\0';
    addConsumed(chunk, count);
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

void ImporterCore::readString(ChunkHeader& chunk, char (&field)[NAME_SIZE]) {
    // The payload byte for byte, its NUL included; a payload without a NUL within the
    // field's 254 characters is cut there and terminated.
    const uint32_t got = readFixed(chunk, field, NAME_SIZE - 1);
    field[got] = '\0';
}

void ImporterCore::parseSceneChunks(Model& model, ChunkHeader& parent) {
    walkScene(model, parent, nullptr);
}

void ImporterCore::walkScene(Model& model, ChunkHeader& parent, const ChunkHeader* firstChild) {
    walkChildren(parent, firstChild, true, [&](ChunkHeader& child) {
        switch (child.id) {
            case FILE_VERSION: {
                uint8_t b[4] = {0, 0, 0, 0};
                readFixed(child, b, sizeof b);
                if (loadLe32(b) > 3) say("This 3DS file is over version 3 so it may load incorrectly!\n");
                break;
            }
            case EDITOR_BLOCK: readEditorBlock(model, child); break;
            case NAMED_OBJECT: readNamedObject(model, child); break;
            case MATERIAL_BLOCK: readMaterialBlock(model, child); break;
            case KEYFRAMER_BLOCK:
                if (keepKeyframer_) readKeyframerBlock(model, child);
                else skipRest(child);
                break;
            default: skipRest(child); break;
        }
    });
}

void ImporterCore::readEditorBlock(Model& model, ChunkHeader& chunk) {
    // The first child is normally the 4-byte mesh version, read and set aside. Some
    // exporters start directly with a material block or an object: that child is handed
    // to the walk instead, so nothing is lost.
    if (bytesLeft(chunk) == 0) return;
    if (depth_ >= MAX_CHUNK_DEPTH) {
        skipRest(chunk);
        return;
    }
    readHeader(*scratch);
    if (scratch->id == NAMED_OBJECT || scratch->id == MATERIAL_BLOCK) {
        const ChunkHeader first = *scratch;
        walkScene(model, chunk, &first);
        return;
    }
    uint8_t version[4];
    readFixed(*scratch, version, sizeof version);
    addConsumed(chunk, scratch->consumed);
    walkScene(model, chunk, nullptr);
}

ModelImporter::ModelImporter() : core_(new (std::nothrow) ImporterCore), log_(stdout) {}

ModelImporter::~ModelImporter() { delete core_; }

bool ModelImporter::importFile(Model& model, const char* fileName) {
    if (!core_) {
        if (log_)
            std::fprintf(log_, "The import of %s ran out of memory: the model holds what was read before.\n",
                         fileName ? fileName : "");
        return false;
    }
    return core_->importFile(model, fileName);
}

ImportStatus ModelImporter::status() const { return core_ ? core_->status_ : ImportStatus::MemoryLimit; }

void ModelImporter::setLog(FILE* log) {
    log_ = log;
    if (core_) core_->log_ = log;
}

const SafetyReport& ModelImporter::safetyReport() const {
    static const SafetyReport none;
    return core_ ? core_->report_ : none;
}

void ModelImporter::setKeepFaceGroups(bool keep) {
    if (core_) core_->keepFaceGroups_ = keep;
}

void ModelImporter::setKeepMaterialDetails(bool keep) {
    if (core_) core_->keepMaterialDetails_ = keep;
}

void ModelImporter::setKeepKeyframer(bool keep) {
    if (core_) core_->keepKeyframer_ = keep;
}

const char* ModelImporter::openProblem() const { return core_ ? core_->openProblem() : ""; }

int ModelImporter::openError() const { return core_ ? core_->openError_ : 0; }

bool ModelImporter::endedEarly() const { return core_ && core_->ended_; }

void ModelImporter::setMemoryLimit(uint64_t bytes) {
    if (core_) core_->memoryLimit_ = bytes;
}

void ModelImporter::buildVertexNormals(Model& model) {
    if (core_) core_->buildVertexNormals(model);
}

}  // namespace import3ds
