// The JSON text of a result: one document with the code type, the root's
// uncovered text and the tree of valued fields, printed in jsoncpp's styled
// form (members in byte order of their keys).
#pragma once

#include "parser/engine/records.h"

#include <json/value.h>

#include <string>

namespace korvanto {
namespace sft {

class CParsedResultInner;

// The styled document text of a result whose root and code type are set.
std::string BuildResultJson(const CParsedResultInner& result);
// One field as JSON: null for a field without value, an object, or for an
// item of an item array the array of its children's objects.
Json::Value FieldToJson(const FieldNode& field, bool isItem);

}  // namespace sft
}  // namespace korvanto
