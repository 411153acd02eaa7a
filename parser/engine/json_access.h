// Lenient reading of code specification JSON (beside FindMember of the JSON
// reader): a key counts only when its value has the expected type, and
// nothing here throws whatever the value.
#pragma once

#include "parser/spec/json_reader.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {

// The member's text when it is a string.
bool ReadString(const Json::Value& value, const char* key, std::string& out);
// The member's value when it is an integral number, clamped to the int range.
bool ReadInt(const Json::Value& value, const char* key, int& out);
// The elements of an array in order, or an object's member values in byte
// order of their keys; nothing for any other value.
std::vector<const Json::Value*> ElementsOf(const Json::Value& value);
// An integral number as int64 (clamped); false for anything else.
bool IntegralValue(const Json::Value& value, int64_t& out);

}  // namespace sft
}  // namespace korvanto
