// SPDX-License-Identifier: MIT
#include "tool_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_support/whole_file.h"

// Gives each test a scratch directory of its own and runs the tool there as a child process, whose
// stdout and stderr go to two files that are read back once it has ended. SetUp() must have set
// dir_ before writeFile() or run() builds a path from it, and TearDown() deletes the directory
// with all its contents.
void InspectTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "inspect-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so the pattern must be writable and holds the
    // real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void InspectTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void InspectTest::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(pathOf(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

ToolRun InspectTest::run(const std::vector<std::string>& args) const {
    const std::string outPath = dir_ + "/.stdout";
    const std::string errPath = dir_ + "/.stderr";
    std::vector<std::string> argStore{INSPECT_EXE};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings in argStore, which must not grow or change from here on.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // A tool that waits (on a named pipe, say) is killed, and its status tells so.
        alarm(30);
        // A pending alarm survives execv(), so the limit applies to the tool itself. On Linux
        // SIGALRM is 14, which run() reports as 128 + 14 = 142.
        execv(argv[0], argv.data());
        _exit(127);
    }
    ToolRun result;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readWholeText(outPath);
    result.err = readWholeText(errPath);
    return result;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        // Skips the break, so "a\n" gives one line and no empty one after it.
        start = nl + 1;
    }
    return lines;
}
