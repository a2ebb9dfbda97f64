// SPDX-License-Identifier: MIT
// Sweeps of damaged bitmaps through the fuzzers' bitmap check
// (tests/support/bitmap_target.cpp), on files of every variant that
// tests/support/bmp_builder.h writes, at 1x1, 5x3 and 33x17 pixels: the intact file decodes to the built pixels, by bytes and by file name alike;
// every proper prefix is refused; 300 header-field corruptions and 300 byte corruptions
// per file end with a record that keeps its rules, within the loader's size caps.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bitmap3ds/bitmap_loader.h"
#include "test_support/bmp_builder.h"
#include "fuzz_checks/fuzz_checks.h"
#include "sweep_support.h"

namespace {

struct Size {
    int width;
    int height;
};
const Size SIZES[] = {{1, 1}, {5, 3}, {33, 17}};

// The loader refuses sides above 32768 and more than 2^28 pixels.
bool withinCaps(const BitmapOutcome& out) {
    return out.width <= 32768 && out.height <= 32768 &&
           uint64_t(out.width) * uint64_t(out.height) <= (uint64_t(1) << 28);
}

// Header fields by offset: the file header's data offset, then the info header's fields,
// or the core header's 16-bit ones.
std::vector<FieldAt> headerFields(bool core) {
    std::vector<FieldAt> f = {{2, 4}, {10, 4}, {14, 4}};
    if (core) {
        f.insert(f.end(), {{18, 2}, {20, 2}, {22, 2}, {24, 2}});
    } else {
        f.insert(f.end(), {{18, 4}, {22, 4}, {26, 2}, {28, 2}, {30, 4}, {34, 4}, {46, 4}, {54, 4}, {58, 4}, {62, 4}});
    }
    return f;
}

uint32_t seedOf(const std::string& name, int salt) {
    uint32_t h = 2166136261u ^ static_cast<uint32_t>(salt);
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

class BitmapVariant : public ::testing::TestWithParam<std::string> {};

TEST_P(BitmapVariant, IntactFileDecodesAsBuiltFromBytesAndFromFile) {
    for (const Size& s : SIZES) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        bmpbuilder::BmpCase c = bmpbuilder::buildBmpCase(GetParam(), s.width, s.height);
        BitmapImage* image = decodeBitmap(c.file.data(), c.file.size());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, s.width);
        EXPECT_EQ(image->height, s.height);
        EXPECT_EQ(std::memcmp(image->data, c.rgb.data(), c.rgb.size()), 0);
        BitmapOutcome fromBytes = checkBitmapRecord(image);

        // The by-name call reads the same bytes from an in-memory file.
        int fd = memfd_create("bitmap", MFD_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.file.data(), c.file.size()), static_cast<ssize_t>(c.file.size()));
        std::string path = "/proc/self/fd/" + std::to_string(fd);
        BitmapOutcome fromFile = checkBitmapRecord(auxDIBImageLoadA(path.c_str()));
        close(fd);
        EXPECT_EQ(fromFile.problem, nullptr);
        EXPECT_TRUE(fromFile.decoded);
        EXPECT_EQ(fromFile.pixelSum, fromBytes.pixelSum);
    }
}

TEST_P(BitmapVariant, EveryProperPrefixIsRefused) {
    int cases = 0;
    for (const Size& s : SIZES) {
        std::vector<uint8_t> file = bmpbuilder::buildBmpVariant(GetParam(), s.width, s.height);
        for (size_t n = 0; n < file.size(); ++n) {
            // A copy of exactly n bytes, so that the sanitizer sees any read past the prefix.
            std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(n));
            BitmapOutcome out = decodeAndCheck(prefix.data(), prefix.size());
            ++cases;
            ASSERT_EQ(out.problem, nullptr) << n << " bytes: " << out.problem;
            EXPECT_FALSE(out.decoded) << s.width << "x" << s.height << " cut to " << n << " of " << file.size();
        }
    }
    RecordProperty("prefixes", cases);
}

TEST_P(BitmapVariant, CorruptionsEndWithinTheCaps) {
    int cases = 0, decoded = 0;
    auto check = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
        BitmapOutcome out = decodeAndCheck(bytes.data(), bytes.size());
        ++cases;
        decoded += out.decoded ? 1 : 0;
        EXPECT_EQ(out.problem, nullptr) << what << ": " << out.problem;
        EXPECT_TRUE(withinCaps(out)) << what << ": " << out.width << "x" << out.height;
    };
    const bool core = GetParam().rfind("core", 0) == 0;
    for (const Size& s : SIZES) {
        std::vector<uint8_t> file = bmpbuilder::buildBmpVariant(GetParam(), s.width, s.height);
        forEachFieldCorruption(file, headerFields(core), 300, seedOf(GetParam(), s.width), check);
        forEachCorruption(file, {}, 300, seedOf(GetParam(), -s.width), check);
    }
    RecordProperty("corruptions", cases);
    RecordProperty("decoded", decoded);
}

std::string variantName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllVariants, BitmapVariant, ::testing::ValuesIn(bmpbuilder::bmpVariantNames()), variantName);

}  // namespace
