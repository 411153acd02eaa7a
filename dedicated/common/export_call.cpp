#include "dedicated/common/export_call.h"

#include "dedicated/common/output.h"

namespace korvanto {
namespace sftv {

bool CopyInput(const char* data, int length, std::string& copy) {
    if (length < 0) return false;
    if (length == 0) {
        copy.clear();
        return true;
    }
    if (!data) return false;
    copy.assign(data, static_cast<size_t>(length));
    return true;
}

void RunCheck(const char* text, int textLength, const char* check, int checkLength,
              int* result, CheckBody body) noexcept {
    if (!result) return;
    try {
        std::string textCopy;
        std::string checkCopy;
        if (!CopyInput(text, textLength, textCopy) || !CopyInput(check, checkLength, checkCopy)) {
            *result = kInvalid;
            return;
        }
        *result = body(textCopy, checkCopy);
    } catch (...) {
        // Out of memory for the copies or inside the check.
        *result = kInvalid;
    }
}

void RunConversion(const char* input, int inputLength, char** output, int* outputLength,
                   int* result, ConversionBody body) noexcept {
    if (!result) return;
    try {
        std::string inputCopy;
        if (!output || !outputLength || !CopyInput(input, inputLength, inputCopy)) {
            *result = kInvalid;
            return;
        }
        std::string text;
        const int code = body(inputCopy, text);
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
