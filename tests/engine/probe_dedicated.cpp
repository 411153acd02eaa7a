// A stand-in dedicated library for the engine tests: a check that accepts
// anything and remembers what it got, so tests can read the texts that a
// rule composed.
#include <string>

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

std::string lastText;
std::string lastCheck;

std::string Text(const char* data, int length) {
    return length > 0 && data != nullptr ? std::string(data, static_cast<size_t>(length)) : std::string();
}

}  // namespace

PROBE_API void SFTE_accept(const char* text, int textLength, const char* check, int checkLength, int* result) {
    lastText = Text(text, textLength);
    lastCheck = Text(check, checkLength);
    *result = 0;
}

PROBE_API const char* SFTE_lastText() { return lastText.c_str(); }
PROBE_API const char* SFTE_lastCheck() { return lastCheck.c_str(); }
