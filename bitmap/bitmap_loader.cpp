// SPDX-License-Identifier: MIT
// Windows/OS/2 bitmap (BMP) decoder producing bottom-up, tightly packed 24-bit RGB rows.
//
// File layout: a 14-byte file header ("BM", u32 file size, u32 reserved, u32 offset of the
// pixel data), then an info header whose first u32 is its own size, then optional colour
// masks and a palette, then the pixel array at the stated offset. All numbers little-endian.
//
// Choices for data the format leaves open:
// - a palette index past the palette's end gives a black pixel;
// - an RLE stream must reach its end-of-bitmap mark; running out of bytes first (a truncated
//   file) gives null, and so does any run or delta leaving the image;
// - uncompressed data must hold every row in full, padding of the last row included.
#include "bitmap3ds/bitmap_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "import3ds/little_endian.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace import3ds;

namespace {

// Sides above 32768 or more than 2^28 pixels (768 MiB of RGB output) are refused. Within these
// caps no row stride or image size computed below comes near overflowing 64 bits.
constexpr int64_t MAX_SIDE = 32768;
constexpr uint64_t MAX_PIXELS = uint64_t(1) << 28;
// Files larger than the biggest image the caps admit (2^28 pixels of 4 bytes, 1 GiB) plus
// 1 MiB for headers, palette and gaps are not read at all.
constexpr size_t MAX_FILE_BYTES = size_t(4) * MAX_PIXELS + (size_t(1) << 20);

constexpr size_t FILE_HEADER_BYTES = 14;
constexpr uint32_t CORE_HEADER_BYTES = 12;  // OS/2 1.x: u16 width, u16 height, u16 planes, u16 bits
constexpr uint32_t INFO_HEADER_BYTES = 40;

// Compression field values.
constexpr uint32_t COMP_RGB = 0;
constexpr uint32_t COMP_RLE8 = 1;
constexpr uint32_t COMP_RLE4 = 2;
constexpr uint32_t COMP_BITFIELDS = 3;

// One colour channel of a 16- or 32-bit pixel: the mask's bits, shifted down, are scaled to
// 0..255 with rounding (a 5-bit 31 gives 255, a 1-bit 1 gives 255).
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint64_t maxValue = 0;  // 2^bits - 1; 0 for an empty mask, which reads as 0
};

// Everything the pixel decoders need, taken from the headers.
struct Layout {
    int64_t width = 0;
    int64_t height = 0;  // rows; always positive here
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = COMP_RGB;
    Channel channels[3];  // red, green, blue
    const unsigned char* palette = nullptr;
    uint32_t paletteCount = 0;
    uint32_t paletteEntryBytes = 4;  // stored blue, green, red (, unused)
    size_t dataOffset = 0;
};

// A mask must be one run of set bits; anything else has no meaningful scale.
bool makeChannel(uint32_t mask, Channel& c) {
    c = Channel{};
    c.mask = mask;
    if (mask == 0) return true;
    while (((mask >> c.shift) & 1u) == 0) ++c.shift;
    const uint64_t field = uint64_t(mask) >> c.shift;
    if ((field & (field + 1)) != 0) return false;
    c.maxValue = field;
    return true;
}

unsigned char scaleChannel(const Channel& c, uint32_t pixel) {
    if (c.maxValue == 0) return 0;
    const uint64_t v = (pixel & c.mask) >> c.shift;
    return static_cast<unsigned char>((v * 255 + c.maxValue / 2) / c.maxValue);
}

bool validDepth(uint32_t bits, bool core) {
    if (core) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Depth and compression must match: RLE8 only at 8 bits, RLE4 only at 4, bit fields only at
// 16 or 32. Compressed images cannot be top-down.
bool validCompression(const Layout& L) {
    switch (L.compression) {
    case COMP_RGB: return true;
    case COMP_RLE8: return L.bits == 8 && !L.topDown;
    case COMP_RLE4: return L.bits == 4 && !L.topDown;
    case COMP_BITFIELDS: return L.bits == 16 || L.bits == 32;
    default: return false;
    }
}

// Masks of a bit-field image: inside headers of 52 bytes and more (offsets 40, 44, 48), or in
// the 12 bytes that follow a 40-byte header. Uncompressed 16 bits is 5-5-5, 32 bits is BGRX.
bool readMasks(const unsigned char* info, uint32_t headerSize, Layout& L, size_t& afterMasks) {
    uint32_t m[3];
    if (L.compression == COMP_BITFIELDS) {
        const unsigned char* src = headerSize >= 52 ? info + 40 : info + headerSize;
        for (int i = 0; i < 3; ++i) m[i] = loadLe32(src + 4 * i);
        if (headerSize == INFO_HEADER_BYTES) afterMasks += 12;
        if (L.bits == 16 && ((m[0] | m[1] | m[2]) >> 16) != 0) return false;
    } else if (L.bits == 16) {
        m[0] = 0x7C00; m[1] = 0x03E0; m[2] = 0x001F;
    } else {
        m[0] = 0xFF0000; m[1] = 0xFF00; m[2] = 0xFF;
    }
    for (int i = 0; i < 3; ++i)
        if (!makeChannel(m[i], L.channels[i])) return false;
    return true;
}

bool parseInfoHeader(const unsigned char* info, Layout& L) {
    const int64_t w = int32_t(loadLe32(info + 4));
    const int64_t h = int32_t(loadLe32(info + 8));
    L.width = w;
    L.topDown = h < 0;
    L.height = h < 0 ? -h : h;
    L.bits = loadLe16(info + 14);
    L.compression = loadLe32(info + 16);
    if (loadLe16(info + 12) != 1 || !validDepth(L.bits, false) || !validCompression(L)) return false;
    // Colour count (offset 32): 0 means the full 2^bits; more than that is inconsistent.
    if (L.bits <= 8) {
        const uint32_t used = loadLe32(info + 32), full = 1u << L.bits;
        if (used > full) return false;
        L.paletteCount = used ? used : full;
    }
    return true;
}

bool parseCoreHeader(const unsigned char* info, Layout& L) {
    L.width = loadLe16(info + 4);
    L.height = loadLe16(info + 6);
    L.bits = loadLe16(info + 10);
    L.paletteEntryBytes = 3;
    if (loadLe16(info + 8) != 1 || !validDepth(L.bits, true)) return false;
    if (L.bits <= 8) L.paletteCount = 1u << L.bits;
    return true;
}

bool knownHeaderSize(uint32_t s) {
    return s == CORE_HEADER_BYTES || s == 40 || s == 52 || s == 56 || s == 108 || s == 124;
}

// Reads the headers, masks and palette, checking that each lies inside the file and before
// the pixel data, and that the dimensions are within the caps.
bool parseHeaders(const unsigned char* bytes, size_t size, Layout& L) {
    if (size < FILE_HEADER_BYTES + 4 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t headerSize = loadLe32(bytes + FILE_HEADER_BYTES);
    if (!knownHeaderSize(headerSize) || size - FILE_HEADER_BYTES < headerSize) return false;
    const unsigned char* info = bytes + FILE_HEADER_BYTES;
    size_t pos = FILE_HEADER_BYTES + headerSize;
    if (headerSize == CORE_HEADER_BYTES) {
        if (!parseCoreHeader(info, L)) return false;
    } else if (!parseInfoHeader(info, L)) {
        return false;
    }
    if (L.width <= 0 || L.height <= 0 || L.width > MAX_SIDE || L.height > MAX_SIDE ||
        uint64_t(L.width) * uint64_t(L.height) > MAX_PIXELS)
        return false;
    if (L.bits == 16 || L.bits == 32) {
        if (headerSize == INFO_HEADER_BYTES && L.compression == COMP_BITFIELDS &&
            size - pos < 12)
            return false;
        if (!readMasks(info, headerSize, L, pos)) return false;
    }
    L.dataOffset = loadLe32(bytes + 10);
    if (L.paletteCount > 0) {
        const size_t paletteBytes = size_t(L.paletteCount) * L.paletteEntryBytes;
        if (L.dataOffset < pos || L.dataOffset - pos < paletteBytes) return false;
        L.palette = bytes + pos;
        pos += paletteBytes;
    }
    return L.dataOffset >= pos && L.dataOffset <= size;
}

// Every possible index's colour, made once per image so that pixel loops need no bounds test:
// indices past the palette's end are black. An entry holds its colour eight times over (24
// bytes, R G B R G B ...), which lets a run store 8 pixels at a time and a single pixel store
// 4 bytes, the fourth being overwritten by the next pixel.
struct ColourTable {
    unsigned char entry[256][24];
};

void storeLe64(unsigned char* d, uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    std::memcpy(d, &w, 8);
}

// The 24 bytes R G B R G B ... are three 64-bit words made from c = R | G << 8 | B << 16,
// starting with R, B and G; built in registers, as byte stores read back would stall.
void buildColourTable(const Layout& L, ColourTable& t) {
    const uint32_t count = L.paletteCount < 256 ? L.paletteCount : 256;
    const unsigned char* const palette = L.palette;
    const size_t entryBytes = L.paletteEntryBytes;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = palette + i * entryBytes;
        const uint64_t c = uint64_t(e[2]) | uint64_t(e[1]) << 8 | uint64_t(e[0]) << 16;
        storeLe64(t.entry[i], c | c << 24 | c << 48);
        storeLe64(t.entry[i] + 8, c >> 16 | c << 8 | c << 32 | c << 56);
        storeLe64(t.entry[i] + 16, c >> 8 | c << 16 | c << 40);
    }
    std::memset(t.entry + count, 0, (256 - count) * sizeof t.entry[0]);
}

void putPixel(unsigned char* dst, const unsigned char* entry) { std::memcpy(dst, entry, 3); }

// n > 0 indexed pixels. Each store is 4 bytes wide, its 4th byte rewritten by the next pixel;
// the last pixel stores 3, so nothing past the n pixels is touched.
void putIndexed(const ColourTable& t, const unsigned char* src, size_t n, unsigned char* dst) {
    for (size_t i = 0; i + 1 < n; ++i, dst += 3) std::memcpy(dst, t.entry[src[i]], 4);
    putPixel(dst, t.entry[src[n - 1]]);
}

// n > 0 pixels of one colour. Runs of 8 or more go 8 pixels a step; the last step is placed
// to end with the run, overlapping the one before, since the pattern starts anew at every pixel.
void putRun(const unsigned char* entry, size_t n, unsigned char* dst) {
    if (n >= 8) {
        unsigned char* const last = dst + 3 * (n - 8);
        for (; dst < last; dst += 24) std::memcpy(dst, entry, 24);
        std::memcpy(last, entry, 24);
        return;
    }
    for (; n > 1; --n, dst += 3) std::memcpy(dst, entry, 4);
    putPixel(dst, entry);
}

#if defined(__SSE2__)
// Five pixels from the 16 bytes at src: t holds byte 0 xor byte 2 of each pixel in byte 0's
// place, and xoring t into both places swaps them. The 16th byte, the next pixel's first, has
// its partner beyond the load; it is stored unswapped and the next step or the tail rewrites it.
void swapFive(const unsigned char* src, unsigned char* dst) {
    const __m128i firsts = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i t = _mm_and_si128(_mm_xor_si128(v, _mm_srli_si128(v, 2)), firsts);
    const __m128i swapped = _mm_xor_si128(_mm_xor_si128(v, t), _mm_slli_si128(t, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), swapped);
}
#endif

// Stored blue, green, red to red, green, blue: bytes 0 and 2 of every pixel change places.
// An SSE2 step covers 5 pixels but reads and writes 16 bytes, so it needs 6 pixels left in the
// row; three steps a loop turn spread the loop's own cost.
void rowBgr24(const unsigned char* src, size_t n, unsigned char* dst) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 15) {
        swapFive(src + 3 * x, dst + 3 * x);
        swapFive(src + 3 * x + 15, dst + 3 * x + 15);
        swapFive(src + 3 * x + 30, dst + 3 * x + 30);
    }
    for (; x + 6 <= n; x += 5) swapFive(src + 3 * x, dst + 3 * x);
#endif
    for (; x < n; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
    }
}

// 1- and 4-bit pixels are packed from the most significant bits of each byte.
void rowPacked(const ColourTable& t, uint32_t bits, const unsigned char* src, size_t n,
               unsigned char* dst) {
    const unsigned perByte = 8 / bits, mask = (1u << bits) - 1;
    for (size_t x = 0; x < n; ++x, dst += 3) {
        const unsigned shift = unsigned(bits * (perByte - 1 - x % perByte));
        putPixel(dst, t.entry[(uint32_t(src[x / perByte]) >> shift) & mask]);
    }
}

// 16- and 32-bit pixels are little-endian words split by the channel masks.
void rowMasked(const Layout& L, const unsigned char* src, size_t n, unsigned char* dst) {
    for (size_t x = 0; x < n; ++x, dst += 3) {
        const uint32_t px = L.bits == 16 ? loadLe16(src + 2 * x) : loadLe32(src + 4 * x);
        for (int c = 0; c < 3; ++c) dst[c] = scaleChannel(L.channels[c], px);
    }
}

void decodeRow(const Layout& L, const ColourTable& t, const unsigned char* src,
               unsigned char* dst) {
    const size_t n = size_t(L.width);
    switch (L.bits) {
    case 24: rowBgr24(src, n, dst); break;
    case 8: putIndexed(t, src, n, dst); break;
    case 1:
    case 4: rowPacked(t, L.bits, src, n, dst); break;
    default: rowMasked(L, src, n, dst);
    }
}

// Rows are stored padded to a multiple of 4 bytes; bottom-up unless the height was negative.
bool decodeUncompressed(const Layout& L, const unsigned char* bytes, size_t size,
                        unsigned char* out) {
    const uint64_t stride = (uint64_t(L.width) * L.bits + 31) / 32 * 4;
    if (stride * uint64_t(L.height) > size - L.dataOffset) return false;
    ColourTable table;
    if (L.paletteCount > 0) buildColourTable(L, table);
    const size_t rowOut = size_t(L.width) * 3;
    for (int64_t y = 0; y < L.height; ++y) {
        const int64_t outRow = L.topDown ? L.height - 1 - y : y;
        decodeRow(L, table, bytes + L.dataOffset + size_t(y) * stride,
                  out + size_t(outRow) * rowOut);
    }
    return true;
}

// RLE cursor: x and y count from the bottom-left. It only ever moves forward in row order, so
// the pixels it skips (by delta, end of line or an early end of bitmap) are exactly those
// between the end of the last write and the next one; they are blackened then, or at the end.
struct RleState {
    const Layout& L;
    unsigned char* out;
    int64_t x = 0, y = 0;
    size_t defined = 0;  // pixels before this one in row order are written or blackened
    bool room(int64_t n) const { return y < L.height && n <= L.width - x; }
    void blackenTo(size_t pixel) {
        if (pixel > defined) std::memset(out + defined * 3, 0, (pixel - defined) * 3);
        defined = pixel;
    }
    // The output address of the next n pixels, after a room(n) check.
    unsigned char* take(int64_t n) {
        const size_t at = size_t(y) * size_t(L.width) + size_t(x);
        blackenTo(at);
        x += n;
        defined = at + size_t(n);
        return out + at * 3;
    }
    void finish() { blackenTo(size_t(L.width) * size_t(L.height)); }
};

// A run of n > 0 pixels of v; in RLE4, v's high and low nibble alternate, high first.
void putRleRun(const ColourTable& t, bool four, uint32_t v, uint32_t n, unsigned char* dst) {
    if (!four) {
        putRun(t.entry[v], n, dst);
        return;
    }
    const unsigned char* pair[2] = {t.entry[v >> 4], t.entry[v & 15u]};
    for (uint32_t i = 0; i < n; ++i, dst += 3) putPixel(dst, pair[i & 1]);
}

// An absolute segment of n > 0 pixels at src: one per byte, or in RLE4 two per byte, the high
// nibble first.
void putAbsolute(const ColourTable& t, bool four, const unsigned char* src, uint32_t n,
                 unsigned char* dst) {
    if (!four) {
        putIndexed(t, src, n, dst);
        return;
    }
    for (uint32_t i = 0; i < n; ++i, dst += 3) {
        const uint32_t b = src[i / 2];
        putPixel(dst, t.entry[(i & 1) ? b & 15u : b >> 4]);
    }
}

// RLE8/RLE4 stream of byte pairs. A pair (n > 0, v) is a run of n pixels: in RLE8 all v, in
// RLE4 alternating v's high and low nibble. A pair (0, c) is an escape: c = 0 end of line,
// 1 end of bitmap, 2 delta (two more bytes: right, up), c >= 3 an absolute run of c pixels
// stored one per byte (RLE8) or two per byte (RLE4), padded to a 16-bit boundary.
bool decodeRle(const Layout& L, const unsigned char* bytes, size_t size, unsigned char* out) {
    const bool four = L.compression == COMP_RLE4;
    ColourTable t;
    buildColourTable(L, t);
    RleState s{L, out};
    size_t p = L.dataOffset;
    while (size - p >= 2) {
        const uint32_t n = bytes[p], v = bytes[p + 1];
        p += 2;
        if (n > 0) {
            if (!s.room(n)) return false;
            putRleRun(t, four, v, n, s.take(n));
        } else if (v == 0) {
            if (s.y >= L.height) return false;
            s.x = 0;
            ++s.y;
        } else if (v == 1) {
            s.finish();
            return true;
        } else if (v == 2) {
            if (size - p < 2) return false;
            const int64_t dx = bytes[p], dy = bytes[p + 1];
            p += 2;
            if (dx > L.width - s.x || dy > L.height - s.y) return false;
            s.x += dx;
            s.y += dy;
        } else {
            const size_t dataBytes = four ? (v + 1) / 2 : v;
            const size_t padded = (dataBytes + 1) & ~size_t(1);
            if (!s.room(v) || size - p < padded) return false;
            putAbsolute(t, four, bytes + p, v, s.take(v));
            p += padded;
        }
    }
    return false;
}

}  // namespace

BitmapImage* decodeBitmap(const unsigned char* bytes, size_t size) {
    if (bytes == nullptr) return nullptr;
    Layout L;
    if (!parseHeaders(bytes, size, L)) return nullptr;
    const size_t outBytes = size_t(L.width) * size_t(L.height) * 3;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(outBytes));
    BitmapImage* image = static_cast<BitmapImage*>(std::malloc(sizeof(BitmapImage)));
    bool ok = pixels != nullptr && image != nullptr;
    if (ok && (L.compression == COMP_RLE8 || L.compression == COMP_RLE4)) {
        ok = decodeRle(L, bytes, size, pixels);
    } else if (ok) {
        ok = decodeUncompressed(L, bytes, size, pixels);
    }
    if (!ok) {
        std::free(pixels);
        std::free(image);
        return nullptr;
    }
    image->width = int32_t(L.width);
    image->height = int32_t(L.height);
    image->data = pixels;
    return image;
}

bool bitmapDimensions(const unsigned char* bytes, size_t size, int32_t& width, int32_t& height) {
    Layout L;
    if (bytes == nullptr || !parseHeaders(bytes, size, L)) return false;
    width = int32_t(L.width);
    height = int32_t(L.height);
    return true;
}

// Reads in growing pieces rather than trusting a seek-reported size, so pipes and files that
// change while being read are handled alike.
BitmapImage* auxDIBImageLoadA(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    FILE* f = std::fopen(fileName, "rb");
    if (f == nullptr) return nullptr;
    unsigned char* buf = nullptr;
    size_t size = 0, capacity = 0;
    bool ok = true;
    for (;;) {
        if (size == capacity) {
            // One byte beyond the cap is enough to tell that the file is too large.
            if (capacity > MAX_FILE_BYTES) { ok = false; break; }
            size_t grown = capacity ? capacity * 2 : 64 * 1024;
            if (grown > MAX_FILE_BYTES + 1) grown = MAX_FILE_BYTES + 1;
            unsigned char* bigger = static_cast<unsigned char*>(std::realloc(buf, grown));
            if (bigger == nullptr) { ok = false; break; }
            buf = bigger;
            capacity = grown;
        }
        const size_t got = std::fread(buf + size, 1, capacity - size, f);
        size += got;
        if (got == 0) break;
    }
    ok = ok && !std::ferror(f) && size <= MAX_FILE_BYTES;
    std::fclose(f);
    BitmapImage* image = ok ? decodeBitmap(buf, size) : nullptr;
    std::free(buf);
    return image;
}
