// The one JSON reader of code specifications and settings texts: jsoncpp's
// classic reader with its default features (comments allowed and collected,
// any root value, text after the first complete root value not examined).
#pragma once

#include <json/value.h>

#include <string>

namespace korvanto {
namespace sft {

// False when the text is not JSON; also when it nests deeper than the
// reader allows (which jsoncpp reports by throwing).
bool ParseJsonText(const std::string& text, Json::Value& root);
// The same, with jsoncpp's message (its line and column first) when the
// text is not JSON.
bool ParseJsonText(const std::string& text, Json::Value& root, std::string& error);

// The member of that exact name, or null when there is none or the value is
// not an object.
const Json::Value* FindMember(const Json::Value& object, const char* key);

}  // namespace sft
}  // namespace korvanto
