// SPDX-License-Identifier: MIT
// The one door through which tests reach the importer's private parts: the resources it
// allocates once, so that a test can take them away as a failed allocation would.
#pragma once

#include "import3ds/model_importer.h"
#include "importer_core.h"
#include "material_index.h"

#include <vector>

namespace import3ds {

struct ModelImporterTestAccess {
    // The importer as it is when the skip area could not be allocated.
    static void dropSkipArea(ModelImporter& importer) {
        ImporterCore& core = *importer.core_;
        if (core.skipArea_ != core.fallbackSkipArea_) delete[] core.skipArea_;
        core.skipArea_ = core.fallbackSkipArea_;
        core.skipAreaBytes_ = sizeof core.fallbackSkipArea_;
    }
    // The importer as it is when the material index could not be allocated.
    static void dropMaterialIndex(ModelImporter& importer) {
        delete importer.core_->materialIndex_;
        importer.core_->materialIndex_ = nullptr;
    }
    // An import from memory through this importer, as loadBytes makes one.
    static bool importBytes(ModelImporter& importer, Model& model, const std::vector<uint8_t>& bytes,
                            const char* name) {
        return importer.core_->importBytes(model, bytes.data(), bytes.size(), name);
    }
    static uint32_t skipAreaBytes(const ModelImporter& importer) { return importer.core_->skipAreaBytes_; }
};

}  // namespace import3ds
