#pragma once

#include <string>

namespace platform {

// Folders and whole files for tools that keep their results on disk (the balance sweep).
class Folders {
public:
    static bool Make(const std::string& path, std::string& error);  // with its parents
    static void RemoveTree(const std::string& path);                // quietly, if it exists
    static bool Exists(const std::string& path);
    // Writes the whole text through an OutputFile, so a reader never sees half.
    static bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);
};

}  // namespace platform
