// The frame every export of the dedicated library runs in: the caller's
// length-counted texts are copied before anything else, the outcome leaves
// only through `result` (and, for conversions, the output text), and no
// exception ever crosses the C boundary.
#pragma once

#include <string>

namespace korvanto {
namespace sftv {

// Result shared by every export: the input is invalid, or the call could not
// finish (unusable arguments, no memory).
constexpr int kInvalid = -1;

// Copies `length` bytes from `data`. A negative length, or a null pointer
// with a positive length, cannot be read safely and is refused.
bool CopyInput(const char* data, int length, std::string& copy);

// A check: gets copies of the text and the check text, returns the result.
using CheckBody = int (*)(const std::string& text, const std::string& check);

// A conversion: gets a copy of the input; when it returns 0, `output` is
// handed to the caller.
using ConversionBody = int (*)(const std::string& input, std::string& output);

// Runs a check with the shape of VerificationFunction. Without a place for
// the result nothing is done; unreadable inputs or a failure inside give -1.
void RunCheck(const char* text, int textLength, const char* check, int checkLength,
              int* result, CheckBody body) noexcept;

// Runs a conversion with the shape of ConversionFunction. The output text is
// written only together with result 0; a failure inside, or no place for
// the output, gives -1 and leaves output and outputLength as they were.
void RunConversion(const char* input, int inputLength, char** output, int* outputLength,
                   int* result, ConversionBody body) noexcept;

}  // namespace sftv
}  // namespace korvanto
