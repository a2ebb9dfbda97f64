// SPDX-License-Identifier: MIT
#include "render/material_drawing.h"

// Draws a mesh batch by batch with the looks of its materials, through fixed-function GL.
// prepareMaterialDrawing fills the tables in MaterialDrawing that drawWithMaterials and its
// helpers read, so it has to run first for each model. With transparency on, drawWithMaterials
// draws opaque and cut-out batches at once, sets blended ones aside, and draws those afterwards
// from back to front. Both passes go through drawOne, and the state they change is put back to
// fixed values at the end.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

using namespace import3ds;

namespace {

const GLfloat BLACK[4] = {0, 0, 0, 1};

// The key light's highlight at full strength, so that a material's own specular colour
// shows; the fill keeps the neutral light's faint one (neutral_light.cpp).
const GLfloat KEY_SPECULAR[4] = {1, 1, 1, 1};
const GLfloat FILL_SPECULAR[4] = {0.12f, 0.12f, 0.12f, 1};
// What both lights and the material go back to after the batches, so KEY_SPECULAR lasts for one
// drawWithMaterials call.
const GLfloat NEUTRAL_SPECULAR[4] = {0.12f, 0.12f, 0.12f, 1};

bool hasMaterial(const Model& model, int32_t index) { return index >= 0 && index < model.materialCount; }

// An index outside looks, negative included, gets a shared default look, so callers need no range
// check. The reference points into drawing.looks and is good only until that vector changes.
const MaterialLook& lookOf(const MaterialDrawing& drawing, int32_t index) {
    static const MaterialLook none;
    return index >= 0 && size_t(index) < drawing.looks.size() ? drawing.looks[size_t(index)] : none;
}

// Tells whether a batch gets its texture. The material and slot checks come first because
// textureIds is indexed next; a name of 0 there means that no texture was made.
bool textureBound(const Model& model, const MaterialDrawing& drawing, const DrawBatch& batch, bool textures) {
    if (!textures || !hasMaterial(model, batch.materialIndex) || batch.materialIndex >= TEXTURE_SLOTS) return false;
    if (model.textureIds[batch.materialIndex] == 0) return false;
    if (batch.textured) return true;
    // A texture made from an opacity map alone needs only the object's coordinates.
    const auto m = size_t(batch.materialIndex);
    return m < drawing.opacityOnly.size() && drawing.opacityOnly[m] &&
           model.objects[size_t(batch.objectIndex)].texCoords != nullptr;
}

// A bound texture decides alone, without a look at the diffuse alpha. Untextured, a diffuse alpha
// of 0.4 gives Blended and 1.0 gives Opaque, so CutOut can come only from textureAlpha.
AlphaKind alphaOf(const Model& model, const MaterialDrawing& drawing, const DrawBatch& batch, bool textures) {
    const MaterialLook& look = lookOf(drawing, batch.materialIndex);
    const bool textured = textureBound(model, drawing, batch, textures);
    if (textured) {
        const auto m = size_t(batch.materialIndex);
        return m < drawing.textureAlpha.size() ? drawing.textureAlpha[m] : AlphaKind::Opaque;
    }
    return look.diffuse[3] < 1.0f ? AlphaKind::Blended : AlphaKind::Opaque;
}

// Sets culling, texturing and the alpha test on or off explicitly, so that a batch inherits none
// of them from the one before. Under lighting, the glColor calls count only while
// GL_COLOR_MATERIAL is enabled, which is left to the caller.
void drawOne(const GpuMesh& mesh, const Model& model, const MaterialDrawing& drawing, uint32_t index, bool textures,
             bool blended) {
    const DrawBatch& batch = mesh.batch(index);
    const MaterialLook& look = lookOf(drawing, batch.materialIndex);
    const bool textured = textureBound(model, drawing, batch, textures);
    const AlphaKind alpha = alphaOf(model, drawing, batch, textures);

    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, look.specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, look.shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, look.emission);
    if (look.twoSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, model.textureIds[batch.materialIndex]);
        const auto m = size_t(batch.materialIndex);
        const bool onlyOpacity = m < drawing.opacityOnly.size() && drawing.opacityOnly[m];
        // The baked texture holds the colour and the opacity; an opacity map alone is
        // white, so that the material colour shows through it.
        if (onlyOpacity) {
            glColor4f(look.diffuse[0], look.diffuse[1], look.diffuse[2], 1.0f);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        // Untextured batches leave this matrix alone, since texturing is off for them;
        // drawWithMaterials resets it after the last batch.
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(look.textureMatrix);
        glMatrixMode(GL_MODELVIEW);
    } else {
        glDisable(GL_TEXTURE_2D);
        // Outside the blended pass a see-through material is drawn solid, so a diffuse alpha of
        // 0.3 is replaced by 1.
        const float a = blended ? look.diffuse[3] : 1.0f;
        if (hasMaterial(model, batch.materialIndex)) {
            glColor4f(look.diffuse[0], look.diffuse[1], look.diffuse[2], a);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    if (alpha == AlphaKind::CutOut && textured) {
        // Failing fragments write neither colour nor depth, so cut-out batches need no sorting. An
        // unfiltered texel alpha of 127 (0.498) is dropped, 128 (0.502) stays.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    mesh.drawBatch(index);
}

}  // namespace

void prepareMaterialDrawing(const Model& model, const DrawMesh& mesh, MaterialDrawing& drawing) {
    const bool cull = fileSaysSides(model);
    drawing.looks.clear();
    for (int32_t i = 0; i < model.materialCount; ++i) drawing.looks.push_back(materialLook(model, i, cull));
    // uploadMaterialTextures fills in these two tables later and also edits the looks, so running
    // this after the upload would lose its results.
    drawing.textureAlpha.assign(size_t(model.materialCount), AlphaKind::Opaque);
    drawing.opacityOnly.assign(size_t(model.materialCount), 0);
    drawing.centres = batchCentres(mesh);
}

void drawWithMaterials(const GpuMesh& mesh, const Model& model, const MaterialDrawing& drawing,
                       const MaterialDrawSettings& settings) {
    if (!mesh.drawable()) {
        return;
    }
    glLightfv(GL_LIGHT0, GL_SPECULAR, KEY_SPECULAR);
    glLightfv(GL_LIGHT1, GL_SPECULAR, FILL_SPECULAR);
    mesh.bindArrays();
    drawing.seeThrough.clear();
    for (uint32_t i = 0; i < mesh.batchCount(); ++i) {
        // With transparency off nothing is set aside, and blended materials are drawn in this pass
        // as solid ones.
        if (settings.transparency &&
            alphaOf(model, drawing, mesh.batch(i), settings.textures) == AlphaKind::Blended) {
            drawing.seeThrough.push_back(i);
            continue;
        }
        drawOne(mesh, model, drawing, i, settings.textures, false);
    }
    if (!drawing.seeThrough.empty()) {
        double modelview[16];
        // The caller's view has to be in the modelview matrix by now. The centres come from the
        // mesh given to prepareMaterialDrawing, so the batch numbers fit only if the same mesh is
        // drawn here.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        sortBackToFront(drawing.centres, modelview, drawing.seeThrough);
        // Two layers of alpha 0.5 over a clear pixel leave an alpha of 0.5, then 0.5 + 0.5 * 0.5 =
        // 0.75.
        glEnable(GL_BLEND);
        // Alpha adds up as coverage, so that a transparent background stays clear only
        // where nothing covers it.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test still hides what lies behind solid batches, but see-through batches no
        // longer block one another.
        glDepthMask(GL_FALSE);
        for (uint32_t i : drawing.seeThrough) drawOne(mesh, model, drawing, i, settings.textures, true);
        // Has to be on again before the next clear, because glClear leaves the depth buffer as it
        // is while the mask is off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    mesh.unbindArrays();
    // GpuMesh::drawBatches sets neither culling, alpha test nor texture matrix, so anything left
    // over here would show in its pictures.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, BLACK);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, NEUTRAL_SPECULAR);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 24);
    glLightfv(GL_LIGHT0, GL_SPECULAR, NEUTRAL_SPECULAR);
    glLightfv(GL_LIGHT1, GL_SPECULAR, NEUTRAL_SPECULAR);
}
