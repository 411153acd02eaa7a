// Calls the dedicated library's exports the way the main library does:
// length-counted texts, the result preset to -1, output preset to null / 0.
#pragma once

#include "KorvantoSifteronVestrel.h"

#include <string>

namespace sftv_test {

using CheckFunction = void (*)(const char*, int, const char*, int, int*);
using ConversionFunction = void (*)(const char*, int, char**, int*, int*);

inline int Check(CheckFunction function, const std::string& text, const std::string& check) {
    int result = -1;
    function(text.data(), static_cast<int>(text.size()), check.data(),
             static_cast<int>(check.size()), &result);
    return result;
}

struct Converted {
    int result = -1;
    bool hasOutput = false;
    std::string output;
};

inline Converted Convert(ConversionFunction function, const std::string& input) {
    Converted converted;
    char* output = nullptr;
    int outputLength = 0;
    function(input.data(), static_cast<int>(input.size()), &output, &outputLength,
             &converted.result);
    if (output) {
        converted.hasOutput = true;
        converted.output.assign(output, static_cast<size_t>(outputLength));
        SFTV_freeString(&output);
    }
    return converted;
}

}  // namespace sftv_test
