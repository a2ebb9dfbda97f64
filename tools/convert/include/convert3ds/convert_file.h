// SPDX-License-Identifier: MIT
// One conversion: import a 3DS file (face groups kept), prepare its objects, find its
// textures and write the output; what was approximated or dropped is collected for the
// report. No GL.
#pragma once

#include <string>
#include <vector>

#include "convert3ds/converted_scene.h"
#include "import_budget/import_budget.h"

struct ConvertJob {
    std::string input;   // a 3DS file
    std::string output;  // the .glb, .gltf or .obj to write
};

struct ConvertSettings {
    WriteSettings write;
    MemoryLimitOption memory;  // the import's budget, as for the other tools
    float creaseDegrees = 60.0f;  // normals of objects without smoothing groups
    GraphSettings graph;          // frames per second, the static frame
    unsigned threads = 1;         // threads for one file's objects and textures
    bool textures = true;         // look textures up (off only for bytes with no folder, the fuzz target)
};

enum class ConvertStatus {
    Converted,   // the whole file was read and written
    Incomplete,  // the file ended early or hit the memory budget: what was read is written
    Failed,      // nothing written
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::Failed;
    std::string error;                      // why it failed or is incomplete
    std::vector<std::string> approximated;  // what the output holds only approximately
    std::vector<std::string> dropped;       // what the output does not hold
    std::vector<TextureFinding> textures;   // one per material naming a bitmap
    std::vector<std::string> written;       // the files made
};

// Converts one file. The output and the files beside it are written whole, or not at all.
void convertFile(const ConvertJob& job, const ConvertSettings& settings, ConvertResult& result);

// The first half of convertFile: imports `input` and makes the scene the writers take.
// False (result.status Failed, with the reason) when nothing can be written.
bool buildConvertedScene(const std::string& input, const ConvertSettings& settings, ConvertedScene& scene,
                         ConvertResult& result);

// The report's line for one input: a JSON object, no newline.
std::string reportLine(const ConvertJob& job, const ConvertResult& result);

// The format a path's extension names (.glb, .gltf, .obj, any case); false for others.
bool formatOfPath(const std::string& path, OutputFormat& format);
const char* extensionOf(OutputFormat format);
