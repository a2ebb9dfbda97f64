// SPDX-License-Identifier: MIT
// A short human-readable account of an imported model: objects (with their material groups
// and smoothing groups when the import kept them), materials and where their bitmaps are
// found (the texture layer's lookup from the model's folder), totals, and what the import
// changed to make the model safe to draw.
#pragma once

#include <cstdio>

#include "import3ds/model.h"
#include "quiet_import.h"

// With `materialDetails`, each material line is followed by its details (docs/inspect.md).
void printSummary(const char* path, const Model& model, const ImportOutcome& outcome, FILE* out,
                  bool materialDetails = false);
