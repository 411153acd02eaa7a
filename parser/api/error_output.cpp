#include "parser/api/error_output.h"

#include <cstring>

namespace korvanto {
namespace sft {

void WriteError(const ErrorOutput& out, const std::string& message, int code) {
    if (out.code) *out.code = code;
    if (!out.buffer || out.bufferLength < 0) return;
    if (static_cast<size_t>(out.bufferLength) < message.size() + 1) return;
    std::memcpy(out.buffer, message.c_str(), message.size() + 1);
}

}  // namespace sft
}  // namespace korvanto
