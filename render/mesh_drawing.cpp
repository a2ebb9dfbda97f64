// SPDX-License-Identifier: MIT
#include "render/mesh_drawing.h"

#include <cstddef>
#include <cstdio>

// Keeps one mesh ready for drawing, either in two GL buffer objects or in the client-side arrays
// it came with, and draws it in batches. upload takes the mesh over and picks the storage; from
// then on a non-zero vertexBuffer_ tells the other methods which kind is in use. draw and
// drawBatches bind the arrays and choose texture or colour themselves. drawBatch issues a single
// draw call, so its caller has to set the state and put it between bindArrays and unbindArrays.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

using namespace import3ds;

namespace {

const GLubyte WHITE = 255;

// A GL array pointer: a byte offset into the bound buffer object when base is null, else
// the address `offset` bytes into the client-side array.
const void* at(const void* base, size_t offset) {
    return base != nullptr ? static_cast<const void*>(static_cast<const char*>(base) + offset)
                           : reinterpret_cast<const void*>(offset);
}

}  // namespace

// Buffer objects are core GL from 1.5 on, so "1.4" fails and "2.1" passes. A missing version
// string, or one that does not start with two numbers, counts as no support.
bool contextHasBufferObjects() {
    const GLubyte* version = glGetString(GL_VERSION);
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) != 2) {
        return false;
    }
    return major > 1 || (major == 1 && minor >= 5);
}

void GpuMesh::upload(DrawMesh&& mesh, MeshStorage storage) {
    // Frees the buffers of an earlier mesh while their names are still known; they are overwritten
    // below.
    release();
    mesh_ = std::move(mesh);
    // Returning here keeps the vertices and indices in mesh_, and vertexBuffer_ at 0 marks them as
    // the source for drawing.
    if (storage == MeshStorage::ClientArrays || !contextHasBufferObjects() || mesh_.vertexCount == 0 || mesh_.indexCount == 0) {
        return;
    }
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    vertexBuffer_ = buffers[0];
    indexBuffer_ = buffers[1];
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh_.vertexCount * sizeof(DrawVertex)),
                 mesh_.vertices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh_.indexCount * sizeof(uint32_t)),
                 mesh_.indices.get(), GL_STATIC_DRAW);
    // With a buffer still bound, GL would take later client-side pointers for offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // GL holds copies now; the counts stay for drawing.
    mesh_.vertices.reset();
    mesh_.indices.reset();
}

// Testing one name is enough, since both buffers are made and deleted together. A second call
// finds 0 and only empties mesh_ again. The context that owns the buffers has to be current.
void GpuMesh::release() {
    if (vertexBuffer_ != 0) {
        const GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
        glDeleteBuffers(2, buffers);
    }
    vertexBuffer_ = 0;
    indexBuffer_ = 0;
    mesh_ = DrawMesh();
}

void GpuMesh::bindArrays() const {
    const void* base = nullptr;  // offsets into the buffer object
    if (vertexBuffer_ != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    } else {
        base = mesh_.vertices.get();
    }
    const GLsizei stride = sizeof(DrawVertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The three attributes are interleaved in DrawVertex, so they share one stride and differ only
    // in offset. GL ties each pointer to the array buffer bound at this moment, so the binding
    // above has to come first.
    glVertexPointer(3, GL_FLOAT, stride, at(base, offsetof(DrawVertex, position)));
    glNormalPointer(GL_FLOAT, stride, at(base, offsetof(DrawVertex, normal)));
    glTexCoordPointer(2, GL_FLOAT, stride, at(base, offsetof(DrawVertex, texCoord)));
}

void GpuMesh::unbindArrays() const {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (vertexBuffer_ != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// The index is not checked: it has to be below the batch count.
void GpuMesh::drawBatch(uint32_t index) const {
    const DrawBatch& batch = mesh_.batches[index];
    // A buffer needs a byte offset, so firstIndex 6 becomes 24; the client pointer counts in whole
    // indices and takes the 6 as it is.
    const void* first = vertexBuffer_ != 0 ? at(nullptr, batch.firstIndex * sizeof(uint32_t))
                                            : static_cast<const void*>(mesh_.indices.get() + batch.firstIndex);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT, first);
}

void GpuMesh::draw(const Model& model, bool textures) const { drawBatches(model, textures, 0, mesh_.batchCount); }

void GpuMesh::drawBatches(const Model& model, bool textures, uint32_t firstBatch, uint32_t count) const {
    // No buffer and no vertices means that nothing is uploaded or that the mesh was released.
    if (mesh_.batchCount == 0 || (vertexBuffer_ == 0 && mesh_.vertices == nullptr) || count == 0 ||
        firstBatch >= mesh_.batchCount) {
        return;
    }
    // Comparing with the remaining batches avoids an overflow in firstBatch + count. With 10
    // batches and firstBatch 7, a count of 2 ends at 9 and a count of 5 is cut to end at 10.
    const uint32_t end = count < mesh_.batchCount - firstBatch ? firstBatch + count : mesh_.batchCount;
    bindArrays();
    for (uint32_t i = firstBatch; i < end; ++i) {
        const DrawBatch& batch = mesh_.batches[i];
        // Checked before the index is used on the model's tables; a batch that fails is drawn
        // white.
        const bool material = batch.materialIndex >= 0 && batch.materialIndex < model.materialCount;
        // A texture that could not be made (slot 0) leaves the batch in its material colour.
        if (batch.textured && textures && material && model.textureIds[batch.materialIndex] != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, model.textureIds[batch.materialIndex]);
            // Under GL's default modulate mode, white lets the texture's own colours through.
            glColor3ub(WHITE, WHITE, WHITE);
        } else {
            glDisable(GL_TEXTURE_2D);
            if (material) {
                const uint8_t* c = model.materials[static_cast<size_t>(batch.materialIndex)].color;
                glColor3ub(c[0], c[1], c[2]);
            } else {
                glColor3ub(WHITE, WHITE, WHITE);
            }
        }
        const void* first = vertexBuffer_ != 0 ? at(nullptr, batch.firstIndex * sizeof(uint32_t))
                                                : static_cast<const void*>(mesh_.indices.get() + batch.firstIndex);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT, first);
    }
    // The last batch may have left texturing on, which would affect whatever is drawn next.
    glDisable(GL_TEXTURE_2D);
    unbindArrays();
}
