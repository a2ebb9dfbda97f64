// SPDX-License-Identifier: MIT
#include "texture3ds/sgi_image.h"

namespace {

// Pixel data, or the RLE tables, start right after these bytes. readHeader refuses anything
// shorter, so the later `size - HEADER_BYTES` cannot wrap.
const size_t HEADER_BYTES = 512;
const uint32_t MAX_CHANNELS = 4;

// SGI files store numbers high byte first whatever the machine: the bytes 01 2C give 300. The
// caller must have checked that both bytes exist.
uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Rely on the values only after readHeader has returned true, because it stores some of them
// before checking them.
struct SgiHeader {
    bool rle = false;
    uint32_t bytesPerChannel = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
};

// Where channel `channel` of a pixel goes among red, green and blue: grey (and alpha) images
// set all three from channel 0, colour images one each; alpha goes nowhere.
struct ChannelTarget {
    uint32_t first = 0;
    uint32_t count = 0;
};

// With 2 channels, channel 1 gets a count of 0, and with 4 channels, channel 3 does: put still
// takes those values but writes nothing.
ChannelTarget targetOf(uint32_t channel, uint32_t channels) {
    if (channels <= 2) {
        return channel == 0 ? ChannelTarget{0, 3} : ChannelTarget{};
    }
    return channel < 3 ? ChannelTarget{channel, 1} : ChannelTarget{};
}

bool readHeader(const uint8_t* bytes, size_t size, SgiHeader& h, std::string& error) {
    if (size < HEADER_BYTES) {
        error = "SGI header cut short";
        return false;
    }
    if (be16(bytes) != SGI_MAGIC) {
        error = "not an SGI image";
        return false;
    }
    if (bytes[2] > 1) {
        error = "SGI storage kind " + std::to_string(bytes[2]) + " unknown";
        return false;
    }
    h.rle = bytes[2] == 1;
    h.bytesPerChannel = bytes[3];
    if (h.bytesPerChannel != 1 && h.bytesPerChannel != 2) {
        error = "SGI image of " + std::to_string(h.bytesPerChannel) + " bytes per channel";
        return false;
    }
    // Fields that the dimension makes meaningless are ignored: dimension 1 forces a height of 1,
    // and dimension 2 gives one channel even if the channel field says 3.
    const uint32_t dimension = be16(bytes + 4);
    h.width = be16(bytes + 6);
    h.height = dimension == 1 ? 1 : be16(bytes + 8);
    h.channels = dimension == 3 ? be16(bytes + 10) : 1;
    if (dimension < 1 || dimension > 3) {
        error = "SGI dimension " + std::to_string(dimension) + " unknown";
        return false;
    }
    if (h.width == 0 || h.height == 0) {
        error = "SGI image without pixels";
        return false;
    }
    if (h.channels == 0 || h.channels > MAX_CHANNELS) {
        error = "SGI image of " + std::to_string(h.channels) + " channels";
        return false;
    }
    // Dithered, screen and colour-map images hold indices, not colours.
    if (be32(bytes + 104) != 0) {
        error = "SGI colour-map image";
        return false;
    }
    return true;
}

class PixelSink {
public:
    PixelSink(const SgiHeader& h, std::vector<uint8_t>& rgb) : h_(h), rgb_(rgb) {}
    // x, y and channel must lie inside the header's size, as nothing is checked here. A 16-bit
    // value keeps its high byte, so 0x12FF becomes 0x12. In a colour image 4 wide, green at x = 1,
    // y = 2 goes to byte (2 * 4 + 1) * 3 + 1 = 28.
    void put(uint32_t x, uint32_t y, uint32_t channel, uint32_t value) {
        const ChannelTarget t = targetOf(channel, h_.channels);
        const uint8_t v = static_cast<uint8_t>(h_.bytesPerChannel == 2 ? value >> 8 : value);
        uint8_t* p = rgb_.data() + (size_t{y} * h_.width + x) * 3 + t.first;
        for (uint32_t i = 0; i < t.count; ++i) {
            p[i] = v;
        }
    }

private:
    // Both members are references, so the header and the output vector must outlive the sink.
    const SgiHeader& h_;
    std::vector<uint8_t>& rgb_;
};

uint32_t valueAt(const uint8_t* p, uint32_t bytesPerChannel) {
    return bytesPerChannel == 2 ? be16(p) : p[0];
}

bool decodeVerbatim(const uint8_t* bytes, size_t size, const SgiHeader& h, PixelSink& sink,
                    std::string& error) {
    // Worked out in 64 bits, since two 16-bit sides alone can nearly fill 32 bits before channels
    // and sample size are counted.
    const uint64_t need = uint64_t{h.width} * h.height * h.channels * h.bytesPerChannel;
    if (size - HEADER_BYTES < need) {
        error = "SGI pixel data cut short";
        return false;
    }
    // The channels are stored as whole planes, one after another, so the pointer just moves on
    // while the sink interleaves the colours. No row is flipped, because SGI files begin with the
    // bottom row.
    const uint8_t* p = bytes + HEADER_BYTES;
    for (uint32_t c = 0; c < h.channels; ++c) {
        for (uint32_t y = 0; y < h.height; ++y) {
            for (uint32_t x = 0; x < h.width; ++x, p += h.bytesPerChannel) {
                sink.put(x, y, c, valueAt(p, h.bytesPerChannel));
            }
        }
    }
    return true;
}

// One packed row: items (bytes, or 16-bit words) whose low 7 bits count pixels; with bit 7
// set that many literal values follow, else one value repeated. A count of 0 ends the row.
// The row must be filled exactly within its stated length.
bool decodeRleRow(const uint8_t* row, uint64_t length, uint32_t y, uint32_t c, const SgiHeader& h,
                  PixelSink& sink, std::string& error) {
    // With one-byte items and a width of 5, the bytes 83 0A 0B 0C 02 07 give 0A 0B 0C and then 07
    // twice. The row is full at that point, so a closing 0 is neither read nor required.
    const uint32_t item = h.bytesPerChannel;
    uint64_t at = 0;
    uint32_t x = 0;
    while (x < h.width) {
        // `at` never passes `length`, because each step forward is checked first; that keeps this
        // subtraction from wrapping.
        if (length - at < item) {
            error = "SGI RLE row ends before the row is full";
            return false;
        }
        const uint32_t control = valueAt(row + at, item);
        at += item;
        const uint32_t count = control & 0x7F;
        if (count == 0) {
            error = "SGI RLE row ends before the row is full";
            return false;
        }
        // Without this a long run would spill into the next row, or past the buffer on the last
        // one.
        if (count > h.width - x) {
            error = "SGI RLE run passes the end of its row";
            return false;
        }
        const uint64_t values = (control & 0x80) != 0 ? count : 1;
        if (length - at < values * item) {
            error = "SGI RLE run passes the end of its data";
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t offset = at + ((control & 0x80) != 0 ? uint64_t{i} * item : 0);
            sink.put(x + i, y, c, valueAt(row + offset, item));
        }
        at += values * item;
        x += count;
    }
    return true;
}

bool decodeRle(const uint8_t* bytes, size_t size, const SgiHeader& h, PixelSink& sink, std::string& error) {
    const uint64_t rows = uint64_t{h.height} * h.channels;
    if (size - HEADER_BYTES < rows * 8) {
        error = "SGI RLE tables cut short";
        return false;
    }
    // Two tables of 32-bit numbers, all the starts and then all the lengths, indexed by channel
    // and then row. For height 2 and 3 channels, channel 1 row 0 has index 2: its start is at byte
    // 520 and its length at byte 544.
    const uint8_t* starts = bytes + HEADER_BYTES;
    const uint8_t* lengths = starts + rows * 4;
    for (uint32_t c = 0; c < h.channels; ++c) {
        for (uint32_t y = 0; y < h.height; ++y) {
            const size_t index = size_t{c} * h.height + y;
            const uint64_t start = be32(starts + index * 4);
            const uint64_t length = be32(lengths + index * 4);
            // `start` is tested first so that `size - start` cannot wrap. Starts count from the
            // beginning of the file, not from the end of the header.
            if (start > size || length > size - start) {
                error = "SGI RLE row outside the file";
                return false;
            }
            if (!decodeRleRow(bytes + start, length, y, c, h, sink, error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool looksLikeSgi(const uint8_t* bytes, size_t size) { return size >= 2 && be16(bytes) == SGI_MAGIC; }

// Reads the header alone, so a true result says nothing about the pixel data or the pixel budget.
// The outputs are left alone on failure.
bool sgiSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
    SgiHeader h;
    std::string ignored;
    if (!readHeader(bytes, size, h, ignored)) {
        return false;
    }
    width = h.width;
    height = h.height;
    return true;
}

bool decodeSgi(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error) {
    SgiHeader h;
    if (!readHeader(bytes, size, h, error)) {
        return false;
    }
    const uint64_t pixels = uint64_t{h.width} * h.height;
    // SGI_MAX_PIXELS holds even when `maxPixels` is 0, which lifts the caller's budget alone. The
    // test must come before the allocation below.
    if (pixels > SGI_MAX_PIXELS || (maxPixels != 0 && pixels > maxPixels)) {
        error = "SGI image of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                " pixels is over the pixel budget";
        return false;
    }
    // Decoding fills a local vector that is swapped in at the end, so a damaged file leaves the
    // caller's picture and size as they were.
    std::vector<uint8_t> out(static_cast<size_t>(pixels) * 3, 0);
    PixelSink sink(h, out);
    const bool ok = h.rle ? decodeRle(bytes, size, h, sink, error) : decodeVerbatim(bytes, size, h, sink, error);
    if (!ok) {
        return false;
    }
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    rgb.swap(out);
    return true;
}
