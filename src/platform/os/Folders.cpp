/*
 * Wraps std::filesystem in its error_code forms, so file system failures are returned or dropped,
 * not thrown.
 */
#include "platform/os/Folders.h"

#include <filesystem>

#include "platform/os/OutputFile.h"

namespace platform {

namespace fs = std::filesystem;

bool Folders::Make(const std::string& path, std::string& error) {
    std::error_code code;
    fs::create_directories(path, code);
    // A folder that is already there sets no error, so repeated calls succeed.
    if (code) {
        error = path + ": cannot create the folder: " + code.message();
        return false;
    }
    return true;
}

void Folders::RemoveTree(const std::string& path) {
    std::error_code code;
    fs::remove_all(path, code);
}

bool Folders::Exists(const std::string& path) {
    std::error_code code;
    // A failed look, such as under an unsearchable parent, also gives false.
    return fs::exists(path, code);
}

bool Folders::WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    return OutputFile::WriteWhole(path, text, error);
}

}  // namespace platform
