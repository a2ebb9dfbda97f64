// SPDX-License-Identifier: MIT
// The one run-length encoder of Windows bitmap pixels (RLE8 and RLE4), for the test-side BMP
// builder and the benchmarks' inputs. Header-only, like bmp_builder.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmprle {

// Appends the encoding of `count` palette indices (one per pixel, below 16 for RLE4) that
// stand side by side on one row: runs of 3 or more (RLE8: equal values; RLE4: an
// alternating pair) as encoded runs of at most 255 pixels, stretches of 3 to 255 other
// pixels as absolute runs, and what is left as encoded runs of one or two pixels (absolute
// mode needs at least 3). An absolute run ends on a 16-bit boundary; its pad byte and the
// unused nibble of an odd RLE4 run are junk (0xCC, 0xF) that a decoder must not read.
// No end-of-line or end-of-bitmap mark: the caller places those and the moves between runs.
inline void appendRuns(std::vector<uint8_t>& out, const uint8_t* indices, size_t count, bool fourBit) {
    auto runAt = [&](size_t i) {
        size_t k = 0;
        while (i + k < count && k < 255 && indices[i + k] == indices[fourBit ? i + (k & 1) : i]) ++k;
        return k;
    };
    size_t i = 0;
    while (i < count) {
        const size_t r = runAt(i);
        if (r >= 3) {
            out.push_back(static_cast<uint8_t>(r));
            out.push_back(static_cast<uint8_t>(fourBit ? indices[i] << 4 | indices[i + 1] : indices[i]));
            i += r;
            continue;
        }
        size_t j = i;
        while (j < count && j - i < 255 && runAt(j) < 3) ++j;
        const size_t n = j - i;
        if (n >= 3) {
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(n));
            const size_t startSize = out.size();
            for (size_t k = 0; k < n; ++k) {
                if (!fourBit) out.push_back(indices[i + k]);
                else if (k % 2 == 0) out.push_back(static_cast<uint8_t>(indices[i + k] << 4 | 0xF));
                else out.back() = static_cast<uint8_t>((out.back() & 0xF0) | indices[i + k]);
            }
            if ((out.size() - startSize) % 2) out.push_back(0xCC);
        } else if (!fourBit) {
            for (size_t k = 0; k < n; ++k) {
                out.push_back(1);
                out.push_back(indices[i + k]);
            }
        } else {
            // RLE4 runs of one or two pixels carry any two nibbles; an unused one is junk.
            for (size_t k = 0; k < n; k += 2) {
                const bool pair = n - k >= 2;
                out.push_back(pair ? 2 : 1);
                out.push_back(static_cast<uint8_t>(indices[i + k] << 4 | (pair ? indices[i + k + 1] : 0xF)));
            }
        }
        i = j;
    }
}

}  // namespace bmprle
