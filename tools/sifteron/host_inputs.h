// Reading the bytes of one input of the host program.
#pragma once

#include "tools/sifteron/host_options.h"

#include <string>

namespace sifteron {

// The input's bytes, or false with the reason (the system's text for a
// missing or unreadable file or a folder, or "larger than 2 GiB").
bool ReadInput(const Input& input, std::string& bytes, std::string& reason);

}  // namespace sifteron
