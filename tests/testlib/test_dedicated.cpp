// SftTestDedicated: a small dedicated library for the test suite, loaded by
// the registry under the base name "SftTestDedicated" (file
// SftTestDedicated with the build's suffix in the bin folder).
//
// Exports (shapes of the registry's call types):
//   SFTT_equals(text, textLength, check, checkLength, result)
//       check: *result = 0 when text and check are the same bytes, else 1.
//   SFTT_writesNothing(text, textLength, check, checkLength, result)
//       check that leaves *result as the caller preset it.
//   SFTT_toUpper(input, inputLength, output, outputLength, result)
//       conversion: ASCII upper case of the input, *result = 0.
//   SFTT_failWithText(input, inputLength, output, outputLength, result)
//       conversion: output "failed:" + input, *result = -3.
//   SFTT_emptyReply(input, inputLength, output, outputLength, result)
//       conversion: no output (null, length 0), *result = 0.
//   SFTV_freeString(text)
//       frees a conversion's output and sets the pointer to null.
//   SFTT_liveStrings()
//       how many conversion outputs are not yet freed (for leak checks).
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#define SFTT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> liveStrings{0};

void Reply(const std::string& text, char** output, int* outputLength) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer) return;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    ++liveStrings;
    *output = buffer;
    *outputLength = static_cast<int>(text.size());
}

std::string Input(const char* input, int inputLength) {
    return input && inputLength > 0 ? std::string(input, static_cast<size_t>(inputLength)) : std::string();
}

}  // namespace

SFTT_EXPORT void SFTT_equals(const char* text, int textLength, const char* check, int checkLength, int* result) {
    *result = Input(text, textLength) == Input(check, checkLength) ? 0 : 1;
}

SFTT_EXPORT void SFTT_writesNothing(const char*, int, const char*, int, int*) {}

SFTT_EXPORT void SFTT_toUpper(const char* input, int inputLength, char** output, int* outputLength, int* result) {
    std::string text = Input(input, inputLength);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Reply(text, output, outputLength);
    *result = 0;
}

SFTT_EXPORT void SFTT_failWithText(const char* input, int inputLength, char** output, int* outputLength,
                                   int* result) {
    Reply("failed:" + Input(input, inputLength), output, outputLength);
    *result = -3;
}

SFTT_EXPORT void SFTT_emptyReply(const char*, int, char**, int*, int* result) { *result = 0; }

SFTT_EXPORT void SFTV_freeString(char** text) {
    if (!text || !*text) return;
    std::free(*text);
    *text = nullptr;
    --liveStrings;
}

SFTT_EXPORT int SFTT_liveStrings() { return liveStrings.load(); }
