// SPDX-License-Identifier: MIT
// Import driver, reader verbs and the scene walker (PRIMARY and editor block levels).
#include "import3ds/model_importer.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "import3ds/chunk_ids.h"
#include "chunk_walker.h"
#include "import3ds/little_endian.h"
#include "material_index.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "vertex and texture coordinate lists are read straight into float arrays");
static_assert(sizeof(Vec3) == 12 && sizeof(Vec2) == 8, "the file's record layouts are the arrays' layouts");

ModelImporter::ModelImporter()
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

ModelImporter::~ModelImporter() {
    if (file) closeFile();
    delete materialIndex_;
    if (skipArea_ != fallbackSkipArea_) delete[] skipArea_;
}

void ModelImporter::say(const char* format, ...) {
    if (!log_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
}

bool ModelImporter::importFile(Model& model, const char* fileName) {
    ended_ = false;
    halted_ = false;
    limitReached_ = false;
    held_ = 0;
    objectListBytes_ = 0;
    materialListBytes_ = 0;
    depth_ = 0;
    report_ = SafetyReport{};
    if (materialIndex_) materialIndex_->clear();
    if (fileName) file = std::fopen(fileName, "rb");
    if (!file) {
        status_ = ImportStatus::CannotOpen;
        say("Unable to find the file: %s!", fileName ? fileName : "");
        return false;
    }
    say("\n\n******************************************\nOpening %s file\n", fileName);

    // A file too short to hold an identifier leaves id at 0 and fails the test.
    readHeader(*current);
    if (current->id != PRIMARY) {
        status_ = ImportStatus::NotA3ds;
        say("Unable to load PRIMARY chuck from file: %s!", fileName);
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
    if (ended_) say("The file %s ended inside a chunk: the model holds what was read before.\n", fileName);
    if (limitReached_)
        say("The import of %s reached its memory limit of %llu bytes: the model holds what was read before.\n",
            fileName, static_cast<unsigned long long>(memoryLimit_));
    else if (halted_)
        say("The import of %s ran out of memory: the model holds what was read before.\n", fileName);
    say("Done with %s file\n******************************************\n\n", fileName);
    if (endedFirst || (ended_ && !halted_)) status_ = ImportStatus::EndedEarly;
    else if (halted_) status_ = ImportStatus::MemoryLimit;
    else status_ = ImportStatus::Complete;
    return status_ == ImportStatus::Complete;
}

void ModelImporter::closeFile() {
    if (file) std::fclose(file);
    file = nullptr;
    current = &rootRecord_;
}

void ModelImporter::addConsumed(ChunkHeader& chunk, uint32_t count) {
    // Saturates rather than wraps: a tally can only grow past 4 GiB in a file that large.
    chunk.consumed = UINT32_MAX - chunk.consumed < count ? UINT32_MAX : chunk.consumed + count;
}

uint32_t ModelImporter::readBytes(ChunkHeader& chunk, void* dest, uint32_t count) {
    if (count == 0 || ended_) return 0;
    const auto got = static_cast<uint32_t>(std::fread(dest, 1, count, file));
    addConsumed(chunk, got);
    if (got < count) ended_ = true;
    return got;
}

void ModelImporter::skipBytes(ChunkHeader& chunk, uint32_t count) {
    while (count > 0 && !ended_) {
        const uint32_t piece = count < skipAreaBytes_ ? count : skipAreaBytes_;
        count -= readBytes(chunk, skipArea_, piece);
    }
}

uint32_t ModelImporter::readFixed(ChunkHeader& chunk, void* dest, uint32_t size) {
    const uint32_t left = bytesLeft(chunk);
    const uint32_t got = readBytes(chunk, dest, left < size ? left : size);
    skipRest(chunk);
    return got;
}

uint32_t ModelImporter::readU16(ChunkHeader& chunk) {
    uint8_t b[2] = {0, 0};
    const uint32_t left = bytesLeft(chunk);
    readBytes(chunk, b, left < 2 ? left : 2);
    return loadLe16(b);
}

uint32_t ModelImporter::cutCount(const ChunkHeader& chunk, uint32_t count, uint32_t size) {
    const uint32_t fits = bytesLeft(chunk) / size;
    if (count <= fits) return count;
    ++report_.cutCounts;
    return fits;
}

int32_t ModelImporter::findMaterial(const Model& model, const char* name) {
    if (materialIndex_) return materialIndex_->find(model, name);
    return MaterialIndex::search(model, name);
}

void ModelImporter::readHeader(ChunkHeader& chunk) {
    // 2-byte identifier and 4-byte length, read at once.
    uint8_t b[6] = {0, 0, 0, 0, 0, 0};
    const auto got = ended_ ? 0u : static_cast<uint32_t>(std::fread(b, 1, sizeof b, file));
    if (got < sizeof b) ended_ = true;
    chunk.id = static_cast<uint16_t>(loadLe16(b));
    chunk.length = loadLe32(b + 2);
    chunk.consumed = got;
}

int32_t ModelImporter::readName(ChunkHeader& chunk, char (&dest)[NAME_SIZE]) {
    // One byte at a time up to the NUL or the chunk's end. Characters past the 254th are
    // consumed but not stored, so the walk stays in step with the file.
    const uint32_t limit = bytesLeft(chunk);
    uint32_t count = 0;
    uint32_t stored = 0;
    while (count < limit && !ended_) {
        const int c = std::getc(file);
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

void ModelImporter::readString(ChunkHeader& chunk, char (&field)[NAME_SIZE]) {
    // The payload byte for byte, its NUL included; a payload without a NUL within the
    // field's 254 characters is cut there and terminated.
    const uint32_t got = readFixed(chunk, field, NAME_SIZE - 1);
    field[got] = '\0';
}

void ModelImporter::parseSceneChunks(Model& model, ChunkHeader& parent) {
    walkScene(model, parent, nullptr);
}

void ModelImporter::walkScene(Model& model, ChunkHeader& parent, const ChunkHeader* firstChild) {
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

void ModelImporter::readEditorBlock(Model& model, ChunkHeader& chunk) {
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
