// Why a model file cannot be drawn, told apart before the import: the importer reports a
// missing file, a folder and a file of another kind alike. To be replaced by the importer's
// own result kind once it has one.
#pragma once

#include <string>

// Empty when the file can be opened and begins with the 3DS primary chunk id (0x4D4D,
// little-endian); else one line: "cannot open PATH: REASON", "PATH: is a directory" or
// "PATH: not a 3DS file".
std::string modelFileProblem(const std::string& path);
