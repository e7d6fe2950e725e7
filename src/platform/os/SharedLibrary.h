#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A system library opened while the program runs rather than when it starts, for the libraries
// that only some runs need (the window's, the GPU's): a run that never draws never loads them.
// Once open it stays open until the program ends, as a library linked at start-up would.
class SharedLibrary {
public:
    explicit SharedLibrary(std::vector<std::string> files);  // tried in order, by file name
    SharedLibrary(const SharedLibrary&) = delete;

    bool Open(std::string& error);  // true once loaded; otherwise false with why, every file named
    bool IsOpen() const;
    const std::string& LoadedFile() const { return _loaded; }  // empty until open
    void* Symbol(const char* name);  // throws, naming the symbol and the library, if absent
    template <class Function>
    Function Find(const char* name) {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    const std::vector<std::string> _files;
    mutable std::mutex _mutex;
    void* _handle = nullptr;
    std::string _loaded;
};

// What a function of ours standing in for one of `library`'s calls through: the library's own
// function of that name, looked up on the first call and kept. `Import` is the stand-in itself,
// which gives the type and keeps one lookup per function.
template <auto Import, class... Args>
auto CallImported(SharedLibrary& library, const char* name, Args... args) {
    static const auto function = library.Find<decltype(Import)>(name);
    return function(args...);
}

}  // namespace platform
