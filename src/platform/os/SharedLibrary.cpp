/*
 * Loads the first library file that dlopen accepts and looks up symbols in it. The mutex guards
 * the handle, so threads may race to open it and only one load takes effect. Open must succeed
 * before Symbol is called, and the handle is never closed, so symbols found stay valid.
 */
#include "platform/os/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace platform {

SharedLibrary::SharedLibrary(std::vector<std::string> files) : _files(std::move(files)) {}

bool SharedLibrary::Open(std::string& error) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_handle) return true;
    std::string why;
    for (const std::string& file : _files) {
        // Bound at once, so that a library missing a symbol fails here and not in mid-frame.
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            _handle = handle;
            _loaded = file;
            return true;
        }
        const char* message = dlerror();
        // Reasons pile up, joined by "; ", and are reported only if every file fails.
        why += (why.empty() ? "" : "; ") + std::string(message ? message : file + ": not found");
    }
    error = why.empty() ? std::string("no library file was named") : why;
    return false;
}

bool SharedLibrary::IsOpen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _handle != nullptr;
}

void* SharedLibrary::Symbol(const char* name) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Nothing is loaded yet in the error below, so the first candidate file stands for the
    // library.
    const std::string library = _files.empty() ? std::string("a library") : _files.front();
    if (!_handle)
        throw std::logic_error(std::string(name) + " is used before " + library + " is open");
    // Clears any earlier error text; a null symbol alone decides failure.
    dlerror();
    void* symbol = dlsym(_handle, name);
    if (!symbol) throw std::runtime_error(_loaded + " has no " + name);
    return symbol;
}

}  // namespace platform
