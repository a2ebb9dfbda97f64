// SPDX-License-Identifier: MIT
// Small 3DS files, one per thing a material can say, with the bitmaps they name: the
// tests draw them and check the pixels, and the contact sheet in docs/images shows them.
// Each is framed by the model pictures' three-quarter view; a flat subject faces the
// camera at yaw FIXTURE_YAW.
#pragma once

#include <string>
#include <vector>

// The yaw that turns a fixture's front (the file's -y side) to the picture's camera.
constexpr double FIXTURE_YAW = 35.0;

struct FixtureInfo {
    const char* file;    // NAME.3ds
    const char* shows;   // one line for people
};

// The fixtures, in a fixed order.
const std::vector<FixtureInfo>& materialFixtures();

// Writes every fixture and its bitmaps into `directory` (which exists). False, with the
// reason, when a file cannot be written.
bool writeMaterialFixtures(const std::string& directory, std::string& error);
