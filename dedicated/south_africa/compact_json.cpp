#include "dedicated/south_africa/compact_json.h"

namespace korvanto {
namespace sftv {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence that starts at text[i], 0 when it is malformed.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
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
    if (text.size() - i < length) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
    return length;
}

// Well-formed UTF-8: shortest forms, no surrogates, at most U+10FFFF.
bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool AllTextIsUtf8(const Json::Value& value) {
    if (value.isString()) return IsValidUtf8(value.asString());
    if (value.isArray()) {
        for (const auto& element : value)
            if (!AllTextIsUtf8(element)) return false;
    }
    if (value.isObject()) {
        for (const auto& name : value.getMemberNames())
            if (!IsValidUtf8(name) || !AllTextIsUtf8(value[name])) return false;
    }
    return true;
}

}  // namespace

std::string WriteCompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation also drops the blanks around colons and after
    // commas, which gives the single-line form byte for byte.
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = !AllTextIsUtf8(value);
    builder["enableYAMLCompatibility"] = false;
    builder["dropNullPlaceholders"] = false;
    std::string text = Json::writeString(builder, value);
    text += '\n';
    return text;
}

}  // namespace sftv
}  // namespace korvanto
