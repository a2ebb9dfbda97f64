// SPDX-License-Identifier: MIT
// Inputs of the benchmarks, made by our own writers at benchmark start so that nothing
// measured is committed. Meshes are closed torus grids: W x H vertices and one triangle per
// grid cell, so vertices and faces are equal in number and every vertex lies in three faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"
#include "import3ds/model.h"

// A torus grid in file terms (z up), with texture coordinates when `texCoords` is set.
SceneObject torusObject(const std::string& name, int w, int h, bool texCoords);

// The same grid as an in-memory object in the model's own axes; the caller owns the
// positions and faces arrays (array new) and releases them with freeModelArrays.
import3ds::MeshObject torusMesh(int w, int h);

// Grid sizes whose cell count is 1024, 8192 and 65535 (the format's limit: 255 x 257).
struct GridSize {
    int w;
    int h;
    int cells() const { return w * h; }
};
const std::vector<GridSize>& normalGridSizes();

struct InputFile {
    std::string name;  // short label used in benchmark names
    std::string path;
    uint64_t bytes = 0;
};

// Writes the model files into `dir` and returns them in a fixed order:
//   limit    one object of 65535 vertices, 65535 faces and 65535 texture coordinates
//   fifty    fifty such objects in one file
//   fifty_textured  fifty such objects without smoothing groups, each with its own
//            material that names a bitmap (98 MB)
//   fifty_plain     fifty such objects without texture coordinates
//   small    5000 small textured objects sharing eight materials
//   skipped  a file whose bytes are mostly chunks the importer skips: large unknown
//            chunks, smoothing groups, local axes, a keyframer block
//   tiny     one triangle
// Returns an empty list when a file cannot be written.
std::vector<InputFile> writeModelInputs(const std::string& dir);

// The skip-dominated scene with `extraChunks` further small unknown chunks in the editor
// block: two files that differ only in it tell whether skipping a chunk allocates.
std::vector<uint8_t> skippedScene(int extraChunks);

// 2048 x 2048 pictures: a 24-bit uncompressed bitmap and an 8-bit run-length encoded one.
struct BitmapInput {
    std::string name;
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
};
std::vector<BitmapInput> makeBitmapInputs();

// Encodes an 8-bit palette picture (rows bottom first, `width` x `height` indices) as an
// RLE8 Windows bitmap: runs of three or more equal pixels are encoded runs, the rest goes
// in absolute mode, each row ends with an end-of-line mark and the picture with end-of-bitmap.
std::vector<uint8_t> encodeBmpRle8(int width, int height, const std::vector<uint8_t>& indices,
                                   const std::vector<uint8_t>& paletteRgb);

// Real files of Debian's s3d-data package, when it is installed: its .3ds files, sorted.
std::vector<InputFile> s3dDataFiles();

// A fresh directory under the system's temporary directory, and its removal.
std::string makeTempDir();
void removeDir(const std::string& dir);

uint64_t fileSize(const std::string& path);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
