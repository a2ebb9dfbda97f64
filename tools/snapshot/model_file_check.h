// SPDX-License-Identifier: MIT
// Why a model file cannot be opened, told before the import with the system's reason: the
// importer's status says CannotOpen alone. A file of another kind is told by the import
// (ImportStatus::NotA3ds).
#pragma once

#include <string>

// Empty when the file can be opened for reading; else one line: "cannot open PATH: REASON"
// or "PATH: is a directory".
std::string modelFileProblem(const std::string& path);
