// JSON text that keeps every byte of its strings. jsoncpp escapes text from
// 0x80 up as the \u sequence of the UTF-8 character it decodes there, and
// takes the bytes after a stray lead byte as that character's continuation:
// they are lost ("S\xC4NDERS" prints as "S\u010eDERS"). Compiled into both
// libraries.
#pragma once

#include <json/value.h>
#include <json/writer.h>

#include <string>

namespace korvanto {

// The text of value with builder's settings. Text that is all well-formed
// UTF-8 is escaped as jsoncpp escapes it; when any string or member name is
// not, every byte from 0x80 up is written as it is, so that nothing is lost.
std::string WriteJsonKeepingBytes(const Json::StreamWriterBuilder& builder, const Json::Value& value);

}  // namespace korvanto
