// SPDX-License-Identifier: MIT
// Runs the real 3ds-inspect executable in a scratch directory and captures what it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct ToolRun {
    std::string out;
    std::string err;
    int status = -1;  // exit status; 128 + signal number when the tool was killed (SIGALRM
                      // after 30 s: no command may wait)
};

// A fresh directory per test, removed afterwards; the tool runs with it as working directory,
// so files are named relative to it.
class InspectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a file of the scratch directory.
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string pathOf(const std::string& name) const { return dir_ + "/" + name; }
    ToolRun run(const std::vector<std::string>& args) const;

    std::string dir_;
};

// Splits text into lines without their line breaks; a last line without a break is kept.
std::vector<std::string> splitLines(const std::string& text);
