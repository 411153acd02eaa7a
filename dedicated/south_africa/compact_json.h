// The compact JSON form that readers of the licence record rely on.
#pragma once

#include <json/json.h>

#include <string>

namespace korvanto {
namespace sftv {

// One line: no blanks or line breaks between tokens, members in byte order of
// their keys, and a line feed after the last token. Readers rename keys by
// replacing the exact text of a quoted key and its colon, so the form must
// not change. Text that is valid UTF-8 is escaped as \u sequences; when any
// text is not, all bytes from 0x80 up are written as they are, because the
// escaping would swallow the bytes that follow a stray lead byte.
std::string WriteCompactJson(const Json::Value& value);

}  // namespace sftv
}  // namespace korvanto
