// SPDX-License-Identifier: MIT
#include "chunk_tree.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

#include "import3ds/chunk_catalog.h"
#include "import3ds/little_endian.h"
#include "import3ds/regular_file.h"
#include "quoted_text.h"

using namespace import3ds;

namespace {

constexpr uint32_t HEADER_SIZE = 6;
// Names longer than this are cut in the listing; the importer keeps 254 characters.
constexpr uint64_t SHOWN_NAME_BYTES = 254;

// Random access to the file's bytes through one cached block, so that walking many small
// chunks does not cost a seek and a read each. Reads never go past the file's size.
class FileBytes {
public:
    ~FileBytes() {
        if (file_) std::fclose(file_);
    }

    // False when it cannot be read; `kind` then says what the name is, if not a regular file.
    bool open(const char* path, const char*& kind) {
        const OpenedFile opened = openRegularFile(path);
        file_ = opened.file;
        kind = opened.kind;
        if (!file_ || fseeko(file_, 0, SEEK_END) != 0) return false;
        off_t end = ftello(file_);
        if (end < 0) return false;
        size_ = static_cast<uint64_t>(end);
        return true;
    }

    uint64_t size() const { return size_; }

    // Copies up to count bytes from offset into dest; returns how many it copied, fewer at
    // the end of the file or on a read error.
    size_t read(uint64_t offset, void* dest, size_t count) {
        auto* out = static_cast<uint8_t*>(dest);
        size_t done = 0;
        while (done < count) {
            uint64_t at = offset + done;
            if (at >= size_) break;
            if (!loadBlock(at)) break;
            size_t inBlock = static_cast<size_t>(at - blockStart_);
            size_t n = std::min(count - done, block_.size() - inBlock);
            std::memcpy(out + done, block_.data() + inBlock, n);
            done += n;
        }
        return done;
    }

    // The first NUL at or after begin and before end, or end if there is none.
    uint64_t findNul(uint64_t begin, uint64_t end) {
        for (uint64_t at = begin; at < end; ++at) {
            uint8_t c = 1;
            if (read(at, &c, 1) != 1) return end;
            if (c == 0) return at;
        }
        return end;
    }

private:
    static constexpr size_t BLOCK_SIZE = 64 * 1024;

    bool loadBlock(uint64_t at) {
        if (!block_.empty() && at >= blockStart_ && at - blockStart_ < block_.size()) return true;
        uint64_t start = at - at % BLOCK_SIZE;
        block_.resize(BLOCK_SIZE);
        size_t got = 0;
        if (fseeko(file_, static_cast<off_t>(start), SEEK_SET) == 0) {
            got = std::fread(block_.data(), 1, BLOCK_SIZE, file_);
        }
        block_.resize(got);
        blockStart_ = start;
        return at - start < got;
    }

    FILE* file_ = nullptr;
    uint64_t size_ = 0;
    std::vector<uint8_t> block_;
    uint64_t blockStart_ = 0;
};

class TreeWalker {
public:
    TreeWalker(FileBytes& file, FILE* out) : file_(file), out_(out) {}

    void walkFile() {
        std::fprintf(out_, "%10s  %-6s  %10s  %s\n", "offset", "id", "length", "chunk");
        uint64_t size = file_.size();
        if (size == 0) {
            note(0, 0, "[empty file]");
            return;
        }
        if (size < HEADER_SIZE) {
            strayBytes(0, size, 0);
            return;
        }
        // Only the first chunk is the model; the importer never reads what follows it.
        uint64_t next = 0;
        if (!walkChunk(0, UINT64_MAX, 0, next)) return;
        if (next < size) {
            char text[64];
            std::snprintf(text, sizeof text, "[%" PRIu64 " bytes after the first chunk]", size - next);
            note(next, 0, text);
        }
    }

private:
    // Lists the chunks from pos up to end (the end of the enclosing chunk as far as it lies
    // inside every chunk around it), clamped to the file.
    void walkChildren(uint64_t pos, uint64_t end, int depth) {
        uint64_t limit = std::min(end, file_.size());
        while (pos < limit) {
            if (limit - pos < HEADER_SIZE) {
                strayBytes(pos, limit - pos, depth);
                return;
            }
            uint64_t next = 0;
            if (!walkChunk(pos, end, depth, next) || next > limit) return;
            pos = next;
        }
    }

    // Lists the chunk whose header is at pos and everything nested in it. Sets next to the
    // offset after its declared end; false when the level cannot go on past it.
    bool walkChunk(uint64_t pos, uint64_t parentEnd, int depth, uint64_t& next) {
        uint8_t header[HEADER_SIZE];
        if (file_.read(pos, header, HEADER_SIZE) != HEADER_SIZE) {
            note(pos, depth, "[read error]");
            return false;
        }
        uint16_t id = static_cast<uint16_t>(loadLe16(header));
        uint32_t length = loadLe32(header + 2);
        uint64_t end = pos + length;
        next = end;

        std::string detail;
        std::string marks;
        if (length < HEADER_SIZE) {
            marks += " [length below 6]";
            printLine(pos, id, length, depth, detail, marks);
            return false;
        }
        if (end > parentEnd) marks += " [past parent end]";
        if (end > file_.size()) marks += " [past end of file]";

        // Bytes of this chunk that lie inside its parent and inside the file.
        uint64_t innerEnd = std::min(end, parentEnd);
        uint64_t available = std::min(innerEnd, file_.size());
        uint64_t payload = pos + HEADER_SIZE;
        uint64_t childStart = available;  // no nested chunks unless the layout gives some
        describe(id, payload, available, detail, marks);

        const ChunkInfo* info = findChunk(id);
        switch (info ? info->children : ChildStart::None) {
        case ChildStart::None:
            break;
        case ChildStart::AtStart:
            childStart = payload;
            break;
        case ChildStart::AfterName: {
            uint64_t nul = file_.findNul(payload, available);
            appendName(payload, nul, detail);
            if (nul < available) {
                childStart = nul + 1;
            } else {
                marks += " [name not terminated]";
            }
            break;
        }
        case ChildStart::AfterFaces: {
            uint8_t count[2];
            if (available - payload < 2 || file_.read(payload, count, 2) != 2) {
                marks += " [face count missing]";
                break;
            }
            uint32_t n = loadLe16(count);
            detail += " n=" + std::to_string(n);
            uint64_t afterFaces = payload + 2 + 8 * uint64_t{n};
            if (afterFaces > available) {
                marks += " [face records past chunk end]";
            } else {
                childStart = afterFaces;
            }
            break;
        }
        case ChildStart::AfterFixed:
            if (available - payload < info->fixedBytes) {
                marks += " [payload short]";
            } else {
                childStart = payload + info->fixedBytes;
            }
            break;
        }

        bool hasChildren = childStart < available;
        bool tooDeep = hasChildren && depth + 1 >= MAX_TREE_DEPTH;
        if (tooDeep) marks += " [nested chunks not shown: depth limit]";
        printLine(pos, id, length, depth, detail, marks);
        if (hasChildren && !tooDeep) walkChildren(childStart, innerEnd, depth + 1);
        return true;
    }

    // A short value from the payload of a few data chunks, where one helps reading the tree.
    void describe(uint16_t id, uint64_t payload, uint64_t available, std::string& detail, std::string& marks) {
        uint8_t data[4] = {};
        size_t have = available > payload
                          ? file_.read(payload, data, static_cast<size_t>(std::min<uint64_t>(available - payload, 4)))
                          : 0;
        switch (id) {
        case FILE_VERSION:
        case 0x3D3E:  // mesh version
            if (have >= 4) detail = " " + std::to_string(loadLe32(data));
            break;
        case VERTEX_LIST:
        case TEXCOORD_LIST:
            if (have >= 2) {
                uint32_t n = loadLe16(data);
                detail = " n=" + std::to_string(n);
                // 12 bytes a vertex (x, y, z), 8 a texture coordinate (u, v)
                uint64_t needed = 2 + uint64_t{n} * (id == VERTEX_LIST ? 12 : 8);
                if (needed > available - payload) marks += " [count beyond payload]";
            }
            break;
        case 0x0011:  // 24-bit colour
        case 0x0012:
            if (have >= 3) {
                detail = " " + std::to_string(data[0]) + " " + std::to_string(data[1]) + " " +
                         std::to_string(data[2]);
            }
            break;
        case 0x0030:  // percent as u16
            if (have >= 2) detail = " " + std::to_string(loadLe16(data));
            break;
        case MATERIAL_NAME:
        case MAP_FILE_NAME:
        case FACE_MATERIAL:
            appendName(payload, file_.findNul(payload, available), detail);
            break;
        default:
            break;
        }
    }

    void appendName(uint64_t begin, uint64_t end, std::string& detail) {
        uint64_t shown = std::min(end - begin, SHOWN_NAME_BYTES);
        std::string bytes(static_cast<size_t>(shown), '\0');
        bytes.resize(file_.read(begin, bytes.data(), bytes.size()));
        detail += " " + quotedText(bytes.data(), bytes.size());
        if (shown < end - begin) detail += "...";
    }

    void printLine(uint64_t pos, uint16_t id, uint32_t length, int depth, const std::string& detail,
                   const std::string& marks) {
        const ChunkInfo* info = findChunk(id);
        const char* name = info ? info->name : "(unknown)";
        std::fprintf(out_, "%10" PRIu64 "  0x%04X  %10" PRIu32 "  %*s%s%s%s\n", pos, id, length, 2 * depth, "",
                     name, detail.c_str(), marks.c_str());
    }

    void note(uint64_t pos, int depth, const char* text) {
        std::fprintf(out_, "%10" PRIu64 "  %6s  %10s  %*s%s\n", pos, "", "", 2 * depth, "", text);
    }

    void strayBytes(uint64_t pos, uint64_t count, int depth) {
        char text[80];
        std::snprintf(text, sizeof text, "[truncated: %" PRIu64 " bytes, too short for a chunk header]", count);
        note(pos, depth, text);
    }

    FileBytes& file_;
    FILE* out_;
};

}  // namespace

TreeStatus printChunkTree(const char* path, FILE* out, const char** notRegularKind) {
    FileBytes file;
    const char* kind = nullptr;
    if (!file.open(path, kind)) {
        if (!kind) return TreeStatus::CannotOpen;
        if (notRegularKind) *notRegularKind = kind;
        return TreeStatus::NotRegularFile;
    }
    TreeWalker(file, out).walkFile();
    uint8_t id[2] = {};
    bool primary = file.size() >= HEADER_SIZE && file.read(0, id, 2) == 2 && loadLe16(id) == PRIMARY;
    return primary ? TreeStatus::Listed : TreeStatus::NotPrimary;
}
