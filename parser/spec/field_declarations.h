// Reading a code specification's field declarations ("Fields", "ChildFields")
// into the field tree of one parse. Reading is lenient: a key whose value has
// another type than expected counts as absent, and nothing is reported.
#pragma once

#include "parser/engine/records.h"

#include <json/value.h>

namespace korvanto {
namespace sft {

// Declares node's children from declarations (an array, or an object's
// member values in key order): a declaration takes over the child of its
// name that JSON-coded content produced, or adds one; children that no
// declaration names are removed. The result of the last declaration read,
// -1 when none was.
int BuildFieldTree(FieldNode& node, const Json::Value& declarations);
// Reads one field declaration's own keys into node. 0, or -1 when its
// "ChildFieldSeparator" has no valid "Position".
int ParseFieldDefinition(FieldNode& node, const Json::Value& declaration);
// Appends a "Location"'s options and steps to location.
void ParseLocation(FieldLocation& location, const Json::Value& value);
// Reads one option into an option that holds the defaults.
void ParseOption(LocationOption& option, const Json::Value& value);

}  // namespace sft
}  // namespace korvanto
