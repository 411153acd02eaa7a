// Pieces shared by the fuzz targets: stopping on a broken setup, reading
// fixtures, and bytes as texts.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sftfuzz {

// A broken setup (which would leave a target fuzzing nothing) or a broken
// promise of the library: the target stops at once, and libFuzzer keeps the
// input that did it.
inline void Require(bool condition, const std::string& what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz target check failed: %s\n", what.c_str());
    std::abort();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Require(in.good(), "cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The contents of the plain files of a folder, in byte order of their names.
inline std::vector<std::string> ReadFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_type == DT_REG) names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> contents;
    for (const std::string& name : names) contents.push_back(ReadFile(folder + "/" + name));
    return contents;
}

inline std::string AsText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace sftfuzz
