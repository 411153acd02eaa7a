#include "dedicated/common/export_call.h"

#include "dedicated/common/output.h"

namespace korvanto {
namespace sftv {

bool ReadInput(const char* data, int length, std::string_view& input) {
    if (length < 0) return false;
    if (length == 0) {
        input = std::string_view();
        return true;
    }
    if (!data) return false;
    input = std::string_view(data, static_cast<size_t>(length));
    return true;
}

bool CopyInput(const char* data, int length, std::string& copy) {
    std::string_view input;
    if (!ReadInput(data, length, input)) return false;
    copy.assign(input);
    return true;
}

void RunCheck(const char* text, int textLength, const char* check, int checkLength,
              int* result, CheckBody body) noexcept {
    if (!result) return;
    try {
        std::string_view textInput;
        std::string_view checkInput;
        if (!ReadInput(text, textLength, textInput) || !ReadInput(check, checkLength, checkInput)) {
            *result = kInvalid;
            return;
        }
        *result = body(textInput, checkInput);
    } catch (...) {
        // Out of memory inside the check.
        *result = kInvalid;
    }
}

void RunConversion(const char* input, int inputLength, char** output, int* outputLength,
                   int* result, ConversionBody body) noexcept {
    if (!result) return;
    try {
        std::string_view read;
        if (!output || !outputLength || !ReadInput(input, inputLength, read)) {
            *result = kInvalid;
            return;
        }
        std::string text;
        const int code = body(read, text);
        if (code == 0 && !WriteOutput(text, output, outputLength)) {
            *result = kInvalid;
            return;
        }
        *result = code;
    } catch (...) {
        *result = kInvalid;
    }
}

}  // namespace sftv
}  // namespace korvanto
