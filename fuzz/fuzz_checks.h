// Entry functions shared by the libFuzzer targets, the replay driver and the robustness
// sweeps: each feeds one input to the importer or to the bitmap loader and checks the
// rules that hold whatever the bytes are.
#pragma once

#include <cstddef>
#include <cstdint>

struct BitmapImage;
struct Model;

struct ImportOutcome {
    bool imported = false;      // importFile returned true
    bool endedEarly = false;    // the file ended inside a chunk
    int32_t objects = 0;
    int32_t materials = 0;
    uint32_t checksum = 0;      // of every array byte and every byte drawing reads
    const char* problem = nullptr;  // first rule the result broke, null when all held
};

// Imports `size` bytes as a 3DS file and checks the model: counts agree with the lists,
// names end within their fields, every array holds its count (each entry is read, so the
// address sanitizer sees a short array), a walk over the faces as drawing does it stays
// within the arrays and the texture table, the arrays are no larger than the file allows
// (counts are cut to the records present), and freeModelArrays leaves no array behind.
ImportOutcome importAndCheck(const uint8_t* data, size_t size);

// The checks of importAndCheck on a model imported from a file of `fileSize` bytes: the
// first rule broken, or null. `checksum` folds every byte read.
const char* checkImportedModel(const Model& model, size_t fileSize, bool endedEarly, uint32_t& checksum);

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
