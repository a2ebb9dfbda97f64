// SPDX-License-Identifier: MIT
// Entry functions shared by the libFuzzer targets, the replay driver and the robustness
// sweeps: each feeds one input to the importer or to the bitmap loader and checks the
// rules that hold whatever the bytes are.
#pragma once

#include <cstddef>
#include <cstdint>

struct BitmapImage;
namespace import3ds {
struct Model;
// import3ds/model_importer.h; declared here so that the bitmap checks need no importer.
enum class ImportStatus;
}  // namespace import3ds

// One input imported and checked.
struct ImportCheck {
    bool imported = false;      // importFile returned true
    import3ds::ImportStatus status{};      // what status() said; set by every importAndCheck
    bool endedEarly = false;    // a read came up short
    int32_t objects = 0;
    int32_t materials = 0;
    uint32_t checksum = 0;      // of every array byte and every byte drawing reads
    const char* problem = nullptr;  // first rule the result broke, null when all held
};

// Imports `size` bytes as a 3DS file and checks the result: the status agrees with
// importFile's answer and with the bytes, a file refused as not 3DS left the model as it
// was, isModelSafeToDraw holds, and beyond what that says: every array holds its count
// (each entry is read, so the address sanitizer sees a short array), a walk over the faces
// as drawing does it reads only what exists (a coloured object's material included), the
// arrays are no larger than the file allows (counts are cut to the records present), and
// freeModelArrays leaves no array behind.
ImportCheck importAndCheck(const uint8_t* data, size_t size);

// The rules checked on every imported model, by the fuzz checks above and by the unit
// tests' imports: isModelSafeToDraw, every array entry read (folded into `checksum`), the
// reads drawing makes, and no more records than a file of `fileSize` bytes holds (a file
// that ended early may add one chunk's worth). The first broken rule, or null.
const char* checkImportedModel(const import3ds::Model& model, size_t fileSize, bool endedEarly, uint32_t& checksum);

struct BitmapOutcome {
    bool decoded = false;  // decodeBitmap gave an image
    int32_t width = 0;
    int32_t height = 0;
    uint64_t pixelSum = 0;  // sum of all pixel bytes, to compare two decodes of one file
    const char* problem = nullptr;
};

// Decodes `size` bytes with decodeBitmap and checks the record: positive width and height,
// pixel data present and readable over width x height x 3 bytes. Both blocks are freed.
BitmapOutcome decodeAndCheck(const uint8_t* data, size_t size);

// The same check on a record that auxDIBImageLoadA or decodeBitmap returned; frees it.
BitmapOutcome checkBitmapRecord(BitmapImage* image);

// libFuzzer-style entries: run the check and abort with a message when a rule is broken.
int fuzzImportInput(const uint8_t* data, size_t size);
int fuzzBitmapInput(const uint8_t* data, size_t size);
