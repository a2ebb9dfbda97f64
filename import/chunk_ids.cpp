/*
 * Turns a chunk identifier into the name of its constant through a single switch. Identifiers
 * without a case give null, so a caller must check the result before printing it; the names are
 * string literals and need no freeing.
 */
#include "import3ds/chunk_ids.h"

const char* chunkName(uint16_t id) {
    switch (id) {
        case PRIMARY: return "PRIMARY";
        case FILE_VERSION: return "FILE_VERSION";
        case EDITOR_BLOCK: return "EDITOR_BLOCK";
        case NAMED_OBJECT: return "NAMED_OBJECT";
        case MATERIAL_BLOCK: return "MATERIAL_BLOCK";
        case KEYFRAMER_BLOCK: return "KEYFRAMER_BLOCK";
        case TRIANGLE_MESH: return "TRIANGLE_MESH";
        case VERTEX_LIST: return "VERTEX_LIST";
        case FACE_LIST: return "FACE_LIST";
        case FACE_MATERIAL: return "FACE_MATERIAL";
        case TEXCOORD_LIST: return "TEXCOORD_LIST";
        case MATERIAL_NAME: return "MATERIAL_NAME";
        case DIFFUSE_COLOR: return "DIFFUSE_COLOR";
        case TEXTURE_MAP: return "TEXTURE_MAP";
        case MAP_FILE_NAME: return "MAP_FILE_NAME";
        default: return nullptr;
    }
}
