// SPDX-License-Identifier: MIT
#include <turbojpeg.h>

#include "library_decoders.h"

bool looksLikeJpeg(const uint8_t* bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

namespace {

bool fail(tjhandle handle, std::string& error) {
    error = std::string("JPEG: ") + tjGetErrorStr2(handle);
    tjDestroy(handle);
    return false;
}

}  // namespace

// libjpeg-turbo through its TurboJPEG API: one handle per call, so threads never share one.
// A warning (extraneous bytes, a stream cut short) still leaves every pixel written, grey
// where data was missing, and the picture is kept; any error refuses it.
bool decodeJpeg(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
                std::vector<uint8_t>& rgb, std::string& error) {
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) {
        error = "JPEG: cannot start the decoder";
        return false;
    }
    int w = 0;
    int h = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle, bytes, static_cast<unsigned long>(size), &w, &h, &subsampling, &colourspace) != 0) {
        return fail(handle, error);
    }
    if (w <= 0 || h <= 0) {
        error = "JPEG: image without pixels";
        tjDestroy(handle);
        return false;
    }
    if (!withinBudget(uint64_t(w), uint64_t(h), maxPixels, error)) {
        tjDestroy(handle);
        return false;
    }
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    if (tjDecompress2(handle, bytes, static_cast<unsigned long>(size), out.data(), w, 0, h, TJPF_RGB,
                      TJFLAG_BOTTOMUP) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING) {
        return fail(handle, error);
    }
    tjDestroy(handle);
    width = w;
    height = h;
    rgb.swap(out);
    return true;
}
