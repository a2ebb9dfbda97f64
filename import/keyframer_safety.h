// SPDX-License-Identifier: MIT
// The safety pass's rules for the kept scene. Internal to the importer.
#pragma once

#include "import3ds/model.h"

// Drops mesh matrices of objects that do not exist, resolves every node's parent by id (an
// id no node has, and the link that closes a cycle, become the root) and every node's
// target by name. Does nothing for a model without a keyframer record.
void makeKeyframerSafe(Model& model);
