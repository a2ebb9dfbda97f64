// SPDX-License-Identifier: MIT
// Writes a whole material block from the records the import fills, so that fixtures and
// sample files say in chunks what a test or a picture expects the import to keep.
#pragma once

#include <string>

#include "writers3ds/chunk_writer.h"
#include "import3ds/material_details.h"

struct MaterialToWrite {
    std::string name;
    uint8_t diffuse[3] = {200, 200, 200};
    std::string bitmapFile;       // empty: no TEXTURE_MAP unless details.textureMap.present
    import3ds::MaterialDetails details;      // written where it differs from the defaults, SEEN_* bits too
    bool floatForms = false;      // colours and percentages in their float forms
};

// MATERIAL_BLOCK { MATERIAL_NAME, colours, percentages, flags, maps }. A map is written
// when it is present (the texture map also when bitmapFile is set), with every field.
void writeMaterialBlock(ChunkWriter& w, const MaterialToWrite& written);
