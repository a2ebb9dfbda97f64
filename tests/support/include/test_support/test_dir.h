// SPDX-License-Identifier: MIT
// A fresh temporary directory per test, removed with its contents afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Creates a uniquely named directory on construction and deletes the whole tree on destruction, so
// paths from path() and file() are useful only while the object lives.
class TestDir {
public:
    TestDir() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "snapshot-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable buffer.
        const char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : "";
    }
    ~TestDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the directory the original still uses.
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    bool write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        FILE* f = std::fopen(file(name).c_str(), "wb");
        if (f == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose runs first so that a short write still closes the file; it also flushes buffered
        // bytes, so its failure counts.
        return std::fclose(f) == 0 && ok;
    }

private:
    std::string path_;
};
