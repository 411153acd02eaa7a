// How the host program prints a result.
#pragma once

#include "KorvantoSifteronResult.h"

#include <string>
#include <vector>

namespace sifteron {

// The result's JSON text as the library made it.
void PrintJson(const korvanto::sft::CParsedResultItem& item);
// The document {"Input" : label, "Result" : result} in the library's style,
// the result's text kept byte for byte.
void PrintLabelledJson(const std::string& label, const korvanto::sft::CParsedResultItem& item);
// The chosen fields; false when one of them has no value.
bool PrintFields(const korvanto::sft::CParsedResultItem& item, const std::vector<std::string>& paths);

// Whether a field of the result failed validation ("VS_FAILED").
bool HasFailedField(const korvanto::sft::CParsedResultItem& item);

}  // namespace sifteron
