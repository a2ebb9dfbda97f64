// SPDX-License-Identifier: MIT
// The safety pass's share in material details. Internal to the importer.
#pragma once

#include "import3ds/model.h"

// Drops a detail list that does not hold one record per material (a refused allocation
// leaves one short), clamps every percentage to 0..100 (NaN to 0), makes non-finite
// scales 1 and non-finite offsets and angles 0, and makes a wire size that is not a finite
// number of at least 0 the default 1. Negative scales stay: they mirror the map.
void makeMaterialDetailsSafe(Model& model);
