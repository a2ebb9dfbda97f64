// SPDX-License-Identifier: MIT
#include "model_file_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

std::string modelFileProblem(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return "cannot open " + path + ": " + std::strerror(errno);
    }
    // Checked before the trial open, because fopen can succeed in read mode on a directory. The
    // open below then tests what stat does not: whether this process may read the file.
    if (S_ISDIR(info.st_mode)) {
        return path + ": is a directory";
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot open " + path + ": " + std::strerror(errno);
    }
    std::fclose(file);
    return std::string();
}
