#include "common/json_text.h"

namespace korvanto {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence that starts at text[0], 0 when it is malformed.
size_t Utf8SequenceLength(const unsigned char* text, size_t available) {
    const unsigned char lead = text[0];
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (available < length) return 0;
    if (text[1] < low || text[1] > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (!IsContinuation(text[k])) return 0;
    return length;
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
// jsoncpp escapes exactly these texts without loss.
bool IsValidUtf8(const char* begin, const char* end) {
    const auto* text = reinterpret_cast<const unsigned char*>(begin);
    const size_t size = static_cast<size_t>(end - begin);
    for (size_t i = 0; i < size;) {
        const size_t length = Utf8SequenceLength(text + i, size - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool AllTextIsValidUtf8(const Json::Value& value) {
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        return !value.getString(&begin, &end) || IsValidUtf8(begin, end);
    }
    if (!value.isArray() && !value.isObject()) return true;
    for (auto member = value.begin(); member != value.end(); ++member) {
        if (value.isObject()) {
            const char* nameEnd = nullptr;
            const char* name = member.memberName(&nameEnd);
            if (!IsValidUtf8(name, nameEnd)) return false;
        }
        if (!AllTextIsValidUtf8(*member)) return false;
    }
    return true;
}

}  // namespace

std::string WriteJsonKeepingBytes(const Json::StreamWriterBuilder& builder, const Json::Value& value) {
    if (AllTextIsValidUtf8(value)) return Json::writeString(builder, value);
    Json::StreamWriterBuilder keepingBytes = builder;
    keepingBytes["emitUTF8"] = true;
    return Json::writeString(keepingBytes, value);
}

}  // namespace korvanto
