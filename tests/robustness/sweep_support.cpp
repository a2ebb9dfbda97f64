// SPDX-License-Identifier: MIT
#include "sweep_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "import3ds/chunk_catalog.h"
#include "import3ds/little_endian.h"

using namespace import3ds;

// Collects sample files and makes damaged copies of a file's bytes, handing each copy to a visitor
// with a text that says what was changed. The chunk headers found by walking the file steer one
// kind of damage to lengths, ids and counts, while the other kind works on a list of fields from
// the caller. Each round starts again from the original bytes, so damage does not add up. The
// generator starts from the caller's seed, so the same input, count and seed repeat the same
// cases; an added draw or a changed table of choices shifts the ones that follow.
std::vector<std::string> filesWithSuffix(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The size test keeps the start of substr in range and also leaves out a file whose whole
        // name is the suffix.
        if (name.size() <= suffix.size() || lower(name.substr(name.size() - suffix.size())) != lower(suffix)) continue;
        struct stat st;
        std::string full = dir + "/" + name;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(full);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes runs visit the files in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

// A field of `width` bytes (2 or 4).
uint32_t le(const std::vector<uint8_t>& b, size_t at, int width) {
    // There is no bounds check here: the caller makes sure that `at + width` lies within the
    // buffer.
    return width == 2 ? loadLe16(&b[at]) : loadLe32(&b[at]);
}

void put(std::vector<uint8_t>& b, size_t at, int width, uint32_t v) {
    if (width == 2) storeLe16(&b[at], v);
    else storeLe32(&b[at], v);
}

// `from` must not exceed `end`, or the unsigned difference wraps. Headers are added with a parent
// before its children, and siblings in file order.
void walk(const std::vector<uint8_t>& file, size_t from, size_t end, int depth, std::vector<HeaderAt>& out) {
    size_t at = from;
    while (end - at >= 6) {
        HeaderAt h{at, static_cast<uint16_t>(le(file, at, 2)), le(file, at + 2, 4)};
        // Recorded before its length is checked, so a header with a bad length is still listed as
        // a target.
        out.push_back(h);
        // A length under 6 would not carry the walk past its own header, and 0 would loop for
        // ever. With a length that cannot be used the next sibling cannot be found, so this level
        // ends.
        if (h.length < 6 || h.length > end - at) return;
        size_t nested = 0;
        // `nested` counts the payload bytes before the first child: with a header at 100 and
        // `nested` 5, the children start at 111. The depth limit bounds the recursion; chunks
        // below it are not listed, but the siblings that follow still are.
        if (nestedChunksOffset(h.id, file.data() + at + 6, h.length - 6, nested) && depth < 64)
            walk(file, at + 6 + nested, at + h.length, depth + 1, out);
        at += h.length;
    }
}

// In these lists the count is the first two bytes after the 6-byte header, the place the count
// damage writes to.
bool hasCount(uint16_t id) { return id == VERTEX_LIST || id == FACE_LIST || id == TEXCOORD_LIST; }

// The identifiers the importer acts on, for replacing a chunk's identifier.
std::vector<uint16_t> importerIds() {
    std::vector<uint16_t> ids;
    for (const ChunkInfo& c : chunkCatalog())
        if (c.importer != ImporterUse::None) ids.push_back(c.id);
    return ids;
}

}  // namespace

std::vector<HeaderAt> chunkHeaders(const std::vector<uint8_t>& file) {
    std::vector<HeaderAt> out;
    walk(file, 0, file.size(), 0, out);
    return out;
}

// The full size is not among the results, since that would be no truncation. An empty file gives
// an empty list.
std::vector<size_t> truncationLengths(size_t size, size_t allUpTo, size_t spread) {
    std::vector<size_t> lengths;
    if (size <= allUpTo) {
        for (size_t n = 0; n < size; ++n) lengths.push_back(n);
        return lengths;
    }
    for (size_t n = 0; n < 64; ++n) lengths.push_back(n);
    // For size 1064 and spread 4 this gives 64, 314, 564 and 814. It relies on `allUpTo` being at
    // least 64, so that `size` is larger than 64 here and the subtraction cannot wrap.
    for (size_t i = 0; i < spread; ++i) lengths.push_back(64 + (size - 64) * i / spread);
    lengths.push_back(size - 1);
    std::sort(lengths.begin(), lengths.end());
    // unique drops only neighbouring duplicates, hence the sort before it. Duplicates arise when
    // `spread` exceeds the number of lengths left.
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

void forEachCorruption(const std::vector<uint8_t>& original, const std::vector<HeaderAt>& headers, int count,
                       uint32_t seed, const DamageVisitor& visit) {
    if (original.empty()) return;
    std::mt19937 rng(seed);
    // `n` must not be 0; the early return for an empty file ensures that for the byte positions.
    auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<uint8_t> bytes;
    char what[160];
    for (int i = 0; i < count; ++i) {
        bytes = original;
        what[0] = '\0';
        // Without headers only the four byte-level kinds can be drawn, so the later cases may
        // index `headers` freely.
        const int kind = static_cast<int>(rng() % (headers.empty() ? 4 : 7));
        const size_t at = below(bytes.size());
        switch (kind) {
            case 0: {
                auto v = static_cast<uint8_t>(rng());
                bytes[at] = v;
                std::snprintf(what, sizeof what, "byte %zu set to 0x%02X", at, v);
                break;
            }
            case 1: {
                // Takes 2 to 16 bytes, cut short at the end of the file: at the last byte only one
                // is changed.
                size_t n = std::min<size_t>(2 + below(15), bytes.size() - at);
                for (size_t k = 0; k < n; ++k) bytes[at + k] = static_cast<uint8_t>(rng());
                std::snprintf(what, sizeof what, "%zu random bytes at %zu", n, at);
                break;
            }
            case 2: {
                size_t n = std::min<size_t>(1 + below(16), bytes.size() - at);
                bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
                std::snprintf(what, sizeof what, "%zu bytes deleted at %zu", n, at);
                break;
            }
            case 3: {
                size_t n = 1 + below(16);
                std::vector<uint8_t> extra(n);
                for (uint8_t& b : extra) b = static_cast<uint8_t>(rng());
                // The chunk lengths are left as they were, so every chunk around the insertion now
                // disagrees with its contents.
                bytes.insert(bytes.begin() + static_cast<long>(at), extra.begin(), extra.end());
                std::snprintf(what, sizeof what, "%zu random bytes inserted at %zu", n, at);
                break;
            }
            case 4: {
                const HeaderAt& h = headers[below(headers.size())];
                if (h.offset + 6 > bytes.size()) break;
                // 5, 6 and 7 lie around the header size, the smallest length a chunk can have. The
                // sums are 32-bit and may wrap, which only yields another odd length.
                const uint32_t choices[] = {0u,          1u,          5u,          6u,          7u,
                                            h.length - 1, h.length + 1, h.length + 7, h.length * 2, 0x7FFFFFFFu,
                                            0xFFFFFFFFu, static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng() % 256)};
                uint32_t v = choices[below(sizeof choices / sizeof choices[0])];
                put(bytes, h.offset + 2, 4, v);
                std::snprintf(what, sizeof what, "length of chunk 0x%04X at %zu set to %u", h.id, h.offset, v);
                break;
            }
            case 5: {
                const HeaderAt& h = headers[below(headers.size())];
                if (h.offset + 2 > bytes.size()) break;
                static const std::vector<uint16_t> known = importerIds();
                uint16_t v = known[below(known.size())];
                put(bytes, h.offset, 2, v);
                std::snprintf(what, sizeof what, "id of chunk 0x%04X at %zu set to 0x%04X", h.id, h.offset, v);
                break;
            }
            default: {
                std::vector<const HeaderAt*> counted;
                for (const HeaderAt& h : headers)
                    if (hasCount(h.id) && h.offset + 8 <= bytes.size()) counted.push_back(&h);
                // When no list has a count, a byte is inverted instead, which changes the file
                // whatever the byte was.
                if (counted.empty()) {
                    bytes[at] = static_cast<uint8_t>(~bytes[at]);
                    std::snprintf(what, sizeof what, "byte %zu inverted", at);
                    break;
                }
                const HeaderAt& h = *counted[below(counted.size())];
                const uint32_t old = le(bytes, h.offset + 6, 2);
                const uint32_t choices[] = {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFFu, old + 1, old * 2, static_cast<uint32_t>(rng())};
                // The mask brings the value into the field's 16 bits, so the text reports what is
                // stored: 65535 + 1 becomes 0.
                uint32_t v = choices[below(sizeof choices / sizeof choices[0])] & 0xFFFFu;
                put(bytes, h.offset + 6, 2, v);
                std::snprintf(what, sizeof what, "count of chunk 0x%04X at %zu set to %u", h.id, h.offset, v);
                break;
            }
        }
        // The buffer and the text are reused in the next round, so a visitor that wants to keep
        // them has to copy them.
        visit(bytes, what);
    }
}

void forEachFieldCorruption(const std::vector<uint8_t>& original, const std::vector<FieldAt>& fields, int count,
                            uint32_t seed, const DamageVisitor& visit) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes;
    char what[128];
    for (int i = 0; i < count; ++i) {
        bytes = original;
        // `fields` must not be empty when `count` is above 0, as the modulo would divide by zero.
        const FieldAt& f = fields[rng() % fields.size()];
        // A field that does not fit is passed over without a visit, so there may be fewer visits
        // than `count`.
        if (f.offset + static_cast<size_t>(f.width) > bytes.size()) continue;
        const uint32_t old = le(bytes, f.offset, f.width);
        const uint32_t choices[] = {0u,          1u,          2u,          3u,         4u,          8u,
                                    12u,         16u,         24u,         32u,        40u,         124u,
                                    old - 1,     old + 1,     old * 2,     old * 256,  0x7FFFu,     0x8000u,
                                    0xFFFFu,     32768u,      32769u,      0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                    static_cast<uint32_t>(rng())};
        uint32_t v = choices[rng() % (sizeof choices / sizeof choices[0])];
        // Keeps the stored value and the text alike for a two-byte field: an old value of 0 less 1
        // becomes 65535.
        if (f.width == 2) v &= 0xFFFFu;
        put(bytes, f.offset, f.width, v);
        std::snprintf(what, sizeof what, "field at %zu (%d bytes) set to %u", f.offset, f.width, v);
        visit(bytes, what);
    }
}
