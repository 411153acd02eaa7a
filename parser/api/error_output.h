// Where an operation with an error buffer reports its code and message.
#pragma once

#include <string>

namespace korvanto {
namespace sft {

struct ErrorOutput {
    int* code = nullptr;        // may be null
    char* buffer = nullptr;     // may be null
    int bufferLength = 0;       // as the caller gave it
};

// The code goes to out.code when given; the message is copied with its zero
// byte only when it fits whole, never cut.
void WriteError(const ErrorOutput& out, const std::string& message, int code);

}  // namespace sft
}  // namespace korvanto
