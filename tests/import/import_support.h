// SPDX-License-Identifier: MIT
// Fixtures for the importer's tests: chunk trees built in code, imported from memory with
// the import's messages captured.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import3ds/chunk_ids.h"
#include "writers3ds/chunk_writer.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"

struct Imported {
    bool ok = false;
    import3ds::ImportStatus status = import3ds::ImportStatus::CannotOpen;
    bool endedEarly = false;
    std::string out;  // what the import printed
    import3ds::Model model;
    import3ds::SafetyReport report;
    Imported() = default;
    Imported(const Imported&) = delete;
    Imported& operator=(const Imported&) = delete;
    ~Imported() { import3ds::freeModelArrays(model); }
};

// Imports `bytes` with loadBytes as the file `name`, after `prepare` (when given) has set
// the options. Every result it returns has been checked: the model is safe to draw and
// ok() agrees with the status.
std::unique_ptr<Imported> importBytes(const std::vector<uint8_t>& bytes, const std::string& name = "model.3ds",
                                      const std::function<void(import3ds::LoadOptions&)>& prepare = nullptr);
// The same through a ModelImporter that `prepare` has seen (tests of its inner resources).
std::unique_ptr<Imported> importWith(const std::vector<uint8_t>& bytes, const std::string& name,
                                     const std::function<void(import3ds::ModelImporter&)>& prepare);

// Expects every field of both models equal, arrays byte for byte.
void expectSameModel(const import3ds::Model& a, const import3ds::Model& b);

// A file: PRIMARY { body }.
std::vector<uint8_t> primaryFile(const std::function<void(ChunkWriter&)>& body);
// A file: PRIMARY { EDITOR_BLOCK { mesh version, body } }.
std::vector<uint8_t> editorFile(const std::function<void(ChunkWriter&)>& body);

// Chunk helpers written into an open writer.
void versionChunk(ChunkWriter& w, uint16_t id, uint32_t value);
void materialBlock(ChunkWriter& w, const std::string& name, const std::string& bitmap = "");
// NAMED_OBJECT { name, TRIANGLE_MESH { VERTEX_LIST, FACE_LIST { faces, [FACE_MATERIAL] } } }
// with positions as stored in the file.
void meshObject(ChunkWriter& w, const std::string& name, const std::vector<float>& positions,
                const std::vector<uint16_t>& faces, const std::string& material = "");
