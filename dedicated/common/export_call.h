// The frame every export of the dedicated library runs in: the caller's
// length-counted texts are checked before anything else and then read in
// place (the caller's buffers outlive the call), the outcome leaves only
// through `result` (and, for conversions, the output text), and no
// exception ever crosses the C boundary.
#pragma once

#include <string>
#include <string_view>

namespace korvanto {
namespace sftv {

// Result shared by every export: the input is invalid, or the call could not
// finish (unusable arguments, no memory).
constexpr int kInvalid = -1;

// The `length` bytes at `data`, without copying them. A negative length, or
// a null pointer with a positive length, cannot be read safely and is
// refused.
bool ReadInput(const char* data, int length, std::string_view& input);
// The same bytes copied, for an export that keeps them.
bool CopyInput(const char* data, int length, std::string& copy);

// A check: reads the text and the check text, exactly their lengths (they
// end in no zero byte), and returns the result.
using CheckBody = int (*)(std::string_view text, std::string_view check);

// A conversion: reads the input, exactly its length; when it returns 0,
// `output` is handed to the caller.
using ConversionBody = int (*)(std::string_view input, std::string& output);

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
