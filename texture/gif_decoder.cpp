// SPDX-License-Identifier: MIT
#include <cstring>

#include <gif_lib.h>

#include "library_decoders.h"

// Recognises a GIF by its first four bytes and decodes its first frame into bottom-first RGB rows.
// decodeGif wraps the input in a MemoryReader, which giflib pulls from through readFromMemory, and
// GifFile holds the giflib handle. It then walks the records in file order, skipping extensions,
// until an image descriptor lets readFirstFrame paint the frame onto a black canvas of the logical
// screen's size.
bool looksLikeGif(const uint8_t* bytes, size_t size) { return size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0; }

namespace {

struct MemoryReader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

int readFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    // Since at never passes size, the subtraction cannot wrap. With size 10 and at 8, a request
    // for 5 bytes yields 2, and giflib takes the short count as a read error.
    const size_t n = wanted <= 0 ? 0 : std::min(static_cast<size_t>(wanted), r->size - r->at);
    std::memcpy(into, r->bytes + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

// Owns the giflib handle and closes it on every return path. The MemoryReader must outlive it,
// because giflib keeps the pointer as UserData.
class GifFile {
public:
    explicit GifFile(MemoryReader& reader) { gif_ = DGifOpen(&reader, readFromMemory, &openError_); }
    ~GifFile() {
        int ignored = 0;
        if (gif_ != nullptr) {
            DGifCloseFile(gif_, &ignored);
        }
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* get() const { return gif_; }
    std::string reason() const {
        // When opening fails there is no handle to hold an error code, so the one DGifOpen stored
        // is used.
        const char* text = GifErrorString(gif_ != nullptr ? gif_->Error : openError_);
        return std::string("GIF: ") + (text != nullptr ? text : "unreadable");
    }

private:
    GifFileType* gif_ = nullptr;
    int openError_ = 0;
};

// Rows of an interlaced frame come in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
int interlacedRow(int index, int height) {
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // Rows in this pass, rounded up. For height 10 the passes hold 2, 1, 2 and 5 rows; index 3
        // drops to 1, then to 0, and lands in the third pass as row 2.
        const int rows = starts[pass] < height ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (index < rows) {
            return starts[pass] + index * steps[pass];
        }
        index -= rows;
    }
    // Not reached for an index below height, as the four counts add up to height.
    return 0;
}

// The first frame's rows into the picture, clipped to the logical screen; colour indices past
// the colour table are black.
bool readFirstFrame(GifFileType* gif, std::vector<uint8_t>& rgb, std::string& error) {
    const GifImageDesc& d = gif->Image;
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    if (d.Width <= 0 || d.Height <= 0) {
        error = "GIF: frame without pixels";
        return false;
    }
    // The frame's size is independent of the logical screen's, so it needs its own check before
    // the line buffer is allocated.
    if (!withinBudget(uint64_t(d.Width), uint64_t(d.Height), 0, error)) {
        return false;
    }
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    for (int i = 0; i < d.Height; ++i) {
        // Sets no reason here; decodeGif asks giflib for one when error is empty.
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
            return false;
        }
        const int y = d.Top + (d.Interlace ? interlacedRow(i, d.Height) : i);
        // Skipped only after the line was read, because giflib delivers lines strictly in
        // sequence.
        if (y < 0 || y >= gif->SHeight) {
            continue;
        }
        // Turns the picture over: on a screen 10 rows high, y = 0 goes to buffer row 9.
        uint8_t* row = rgb.data() + size_t(gif->SHeight - 1 - y) * size_t(gif->SWidth) * 3;
        for (int x = 0; x < d.Width; ++x) {
            const int sx = d.Left + x;
            if (sx < 0 || sx >= gif->SWidth) {
                continue;
            }
            if (map != nullptr && line[size_t(x)] < map->ColorCount) {
                const GifColorType& c = map->Colors[line[size_t(x)]];
                uint8_t* p = row + size_t(sx) * 3;
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        }
    }
    return true;
}

bool skipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        return false;
    }
    // All sub-blocks must be consumed, up to the null that marks the end, before the next record
    // type can be read.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

}  // namespace

// giflib's record reader, not DGifSlurp: that one allocates every frame's raster, however
// many frames a small file claims. Only the first frame is read, as a texture shows it.
bool decodeGif(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error) {
    MemoryReader reader{bytes, size, 0};
    GifFile file(reader);
    GifFileType* gif = file.get();
    if (gif == nullptr) {
        error = file.reason();
        return false;
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0) {
        error = "GIF: image without pixels";
        return false;
    }
    if (!withinBudget(uint64_t(gif->SWidth), uint64_t(gif->SHeight), maxPixels, error)) {
        return false;
    }
    // The zero fill gives black wherever the frame does not cover the screen.
    std::vector<uint8_t> out(size_t(gif->SWidth) * size_t(gif->SHeight) * 3, 0);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            error = file.reason();
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "GIF: no frame";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            if (!skipExtension(gif)) {
                error = file.reason();
                return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR || !readFirstFrame(gif, out, error)) {
            if (error.empty()) {
                error = file.reason();
            }
            return false;
        }
        break;
    }
    width = gif->SWidth;
    height = gif->SHeight;
    // The outputs are set only here, so a failed decode leaves width, height and rgb untouched.
    rgb.swap(out);
    return true;
}
