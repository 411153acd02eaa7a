// A stand-in dedicated library for the engine tests: conversions and checks
// whose replies the tests can predict, and a way to read what a check got.
#include <cstdlib>
#include <cstring>
#include <string>

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

std::string lastText;
std::string lastCheck;

void Reply(const std::string& text, char** output, int* outputLength) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (buffer == nullptr) return;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    *output = buffer;
    *outputLength = static_cast<int>(text.size());
}

std::string Text(const char* data, int length) {
    return length > 0 && data != nullptr ? std::string(data, static_cast<size_t>(length)) : std::string();
}

}  // namespace

// Wraps the input in brackets.
PROBE_API void SFTE_bracket(const char* input, int inputLength, char** output, int* outputLength, int* result) {
    Reply("[" + Text(input, inputLength) + "]", output, outputLength);
    *result = 0;
}

// Succeeds without output.
PROBE_API void SFTE_nothing(const char*, int, char**, int*, int* result) { *result = 0; }

// Fails, though it hands back a text.
PROBE_API void SFTE_refuse(const char*, int, char** output, int* outputLength, int* result) {
    Reply("refused", output, outputLength);
    *result = 3;
}

PROBE_API void SFTV_freeString(char** text) {
    std::free(*text);
    *text = nullptr;
}

// Valid when the text equals the check text; remembers both.
PROBE_API void SFTE_same(const char* text, int textLength, const char* check, int checkLength, int* result) {
    lastText = Text(text, textLength);
    lastCheck = Text(check, checkLength);
    *result = lastText == lastCheck ? 0 : -1;
}

// Valid whatever it gets; remembers both.
PROBE_API void SFTE_accept(const char* text, int textLength, const char* check, int checkLength, int* result) {
    lastText = Text(text, textLength);
    lastCheck = Text(check, checkLength);
    *result = 0;
}

// Writes no result at all.
PROBE_API void SFTE_silent(const char*, int, const char*, int, int*) {}

PROBE_API const char* SFTE_lastText() { return lastText.c_str(); }
PROBE_API const char* SFTE_lastCheck() { return lastCheck.c_str(); }
