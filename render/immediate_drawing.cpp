// SPDX-License-Identifier: MIT
// Immediate-mode drawing of one model: per object one GL_TRIANGLES block, per corner a
// normal, then a texture coordinate (textured objects) or the material colour (untextured
// objects with a material), then the vertex. Every index is the corner's vertex index.
#include <cstddef>

#include <GL/gl.h>

#include "render/immediate_drawing.h"

using namespace import3ds;

namespace {

const GLubyte WHITE = 255;

// Texturing and the base colour of one object. A textured object is drawn white so that the
// default texture environment shows the bitmap under the lit white.
void beginObject(const Model& model, const MeshObject& object) {
    if (object.hasTexture) {
        glEnable(GL_TEXTURE_2D);
        glColor3ub(WHITE, WHITE, WHITE);
        glBindTexture(GL_TEXTURE_2D, model.textureIds[object.materialIndex]);
    } else {
        glDisable(GL_TEXTURE_2D);
        glColor3ub(WHITE, WHITE, WHITE);
    }
}

// The material colour of an untextured object, or null when the white stands.
const uint8_t* cornerColor(const Model& model, const MeshObject& object) {
    if (object.hasTexture || model.materials.empty() || object.materialIndex < 0) {
        return nullptr;
    }
    return model.materials[static_cast<size_t>(object.materialIndex)].color;
}

void drawObject(const Model& model, const MeshObject& object) {
    beginObject(model, object);
    const uint8_t* color = cornerColor(model, object);
    // Without texture coordinates a textured corner keeps the current one.
    const Vec2* texCoords = object.hasTexture ? object.texCoords : nullptr;
    glBegin(GL_TRIANGLES);
    for (int32_t j = 0; j < object.faceCount; ++j) {
        for (int32_t index : object.faces[j].vertex) {
            const Vec3& n = object.normals[index];
            glNormal3f(n.x, n.y, n.z);
            if (texCoords != nullptr) {
                glTexCoord2f(texCoords[index].u, texCoords[index].v);
            } else if (color != nullptr) {
                glColor3ub(color[0], color[1], color[2]);
            }
            const Vec3& p = object.positions[index];
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

}  // namespace

void renderModel(const Model& model) {
    for (int32_t i = 0; i < model.objectCount; ++i) {
        drawObject(model, model.objects[static_cast<size_t>(i)]);
    }
}
