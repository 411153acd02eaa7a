// Code content that is itself JSON: the member names that the specification's
// "JSONKey" options use are renamed to the declared field names, and the
// parsed document becomes the first shape of the field tree.
#pragma once

#include "parser/engine/records.h"

#include <json/value.h>

#include <climits>
#include <map>
#include <string>

namespace korvanto {
namespace sft {

// JSON member name -> field name, in byte order of the member name.
using JsonKeyMap = std::map<std::string, std::string>;

// Adds the pairs of one field declaration and of its "ChildFields", a field
// before its children; the first field that names a key keeps it.
void CollectJsonKeys(JsonKeyMap& keyMap, const Json::Value& declaration);
// Renames quoted member names in text, pair after pair in map order, so a
// later pair also renames what an earlier one produced.
void RenameJsonKeys(const JsonKeyMap& keyMap, std::string& text);
// Fills node (and new children for arrays of objects and objects) from value;
// always 0. Nodes more than textDepth levels below node get no texts.
int FillFromJson(CCodeTemplate& spec, const Json::Value& value, FieldNode& node, int textDepth = INT_MAX);
// How many levels of "ChildFields" the declarations nest (1 for fields
// without children, 0 for none).
int DeclarationDepth(const Json::Value& declarations);

}  // namespace sft
}  // namespace korvanto
