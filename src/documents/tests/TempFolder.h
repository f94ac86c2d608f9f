#pragma once
// A fresh folder under /tmp for one test, removed afterwards, and whole-file text helpers.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zelvo::testing {

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/zelvo-documents-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

}  // namespace zelvo::testing
