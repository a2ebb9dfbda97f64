// SPDX-License-Identifier: MIT
// The one door through which tests reach the importer's private parts: the resources it
// allocates once, so that a test can take them away as a failed allocation would.
#pragma once

#include "import3ds/model_importer.h"
#include "importer_core.h"
#include "material_index.h"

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
    static uint32_t skipAreaBytes(const ModelImporter& importer) { return importer.core_->skipAreaBytes_; }
};

}  // namespace import3ds
