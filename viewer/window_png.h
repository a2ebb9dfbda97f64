// SPDX-License-Identifier: MIT
// Saving the window's picture as a PNG file.
#pragma once

#include <cstddef>

// Reads the back buffer's width x height pixels and writes them to the first free name
// 3ds-viewer-001.png, -002, ... in the working directory. True with the file's path in
// `path`; false with the reason in `path`.
bool saveWindowPng(int width, int height, char* path, size_t pathSize);
