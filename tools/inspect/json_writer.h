// SPDX-License-Identifier: MIT
// Writes an imported Model as one JSON document, streamed through a buffer of its own, so
// that the document is never held in memory whatever the model's size.
#pragma once

#include <cstdio>

#include "import3ds/model.h"

// Floats are written as "%.9g" writes them, enough digits for every 32-bit float to read
// back to the same value; NaN and infinities as null. Strings are a field's bytes up to its
// NUL, bytes 0x80 and above as \u00XX. Returns false when writing to out failed.
// With `faceGroups`, every object also gets "faceGroups" (its material groups: name,
// materialIndex, faces) and "smoothingMasks" (one per face, null without them).
// With `materialDetails`, every material also gets "extended" (docs/inspect.md): its
// details, or null when the model has none for it.
bool writeModelJson(const Model& model, FILE* out, bool faceGroups = false, bool materialDetails = false);
