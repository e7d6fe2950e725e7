/*
 * Gives tests scratch folders, whole-file reading and writing, folder listings, the output of
 * shell commands, and a file size limit around a callback. The functions keep no state of their
 * own, but FreshTestFolder needs a running test, and WithFileSizeLimit changes the limit and
 * signal handling of the whole process until its callback returns.
 */
#include "Support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {

std::filesystem::path FreshTestFolder(const std::string& prefix) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

std::string CommandOutput(const std::string& command, int& exitCode) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) {
        exitCode = -1;
        return out;
    }
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // pclose gives a wait status with the exit code packed inside; WEXITSTATUS takes the code out.
    exitCode = WEXITSTATUS(pclose(pipe));
    return out;
}

void WithFileSizeLimit(unsigned long bytes, const std::function<void()>& fn) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignored, the signal stays ignored in the programs started: else it ends them at once.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered: the hard one stays, so the process may raise it back without
    // privileges.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    fn();
    // The limit goes before the old handler returns, so no write can meet both.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

}  // namespace testing_support
