#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace testing_support {

// A fresh engine with one scene built by the given function, loaded and ready for frames.
class TestWorld {
public:
    explicit TestWorld(std::function<void(platform::Scene&)> build) {
        engine.AddScene("test", std::move(build));
        engine.LoadScene(0);
    }
    platform::Scene& Scene() { return *engine.ActiveScene(); }
    void Frames(int n, float dt = platform::Engine::DefaultFrameTime) { engine.RunFrames(n, dt); }

    platform::Engine engine;
};

// An empty folder for the running test's files: the temporary folder's prefix + the test's name.
std::filesystem::path FreshTestFolder(const std::string& prefix);

// A whole file's bytes (empty when it cannot be read); a file written whole, replacing what was
// there.
std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& text);

// The names of the entries of a folder.
std::set<std::string> Names(const std::filesystem::path& dir);

// Runs a shell command (the game's program, with its redirections); what it wrote on standard
// output, and its exit code.
std::string CommandOutput(const std::string& command, int& exitCode);

// Runs fn with every file written (here and in the programs it starts) limited to this many
// bytes: a write past the limit fails as on a full disk, with "File too large".
void WithFileSizeLimit(unsigned long bytes, const std::function<void()>& fn);

}  // namespace testing_support
