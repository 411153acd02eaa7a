// The compact JSON form that readers of the licence record rely on.
#pragma once

#include <json/json.h>

#include <string>

namespace korvanto {
namespace sftv {

// One line: no blanks or line breaks between tokens, members in byte order of
// their keys, non-ASCII and control bytes escaped as \u sequences, and a
// line feed after the last token. Readers rename keys by replacing the exact
// text of a quoted key and its colon, so the form must not change.
std::string WriteCompactJson(const Json::Value& value);

}  // namespace sftv
}  // namespace korvanto
