// CBase64 round trips: any bytes encode to a text that decodes to them again,
// with or without white space in it; any text decodes leniently, and what it
// decodes to survives a round trip of its own. One codec object serves every
// input, as callers reuse theirs.
#include "common/base64.h"

#include "fuzz_support.h"

#include <cstdint>

namespace {

CBase64 codec;

std::string EncodeText(const std::string& bytes) {
    codec.Encode(sftfuzz::Bytes(bytes), static_cast<unsigned int>(bytes.size()));
    const char* text = codec.GetText();
    return text ? std::string(text, codec.GetTextLength()) : std::string();
}

std::string DecodeBytes(const std::string& text) {
    codec.Decode(text.data(), static_cast<unsigned int>(text.size()));
    unsigned int length = 0;
    const unsigned char* binary = codec.GetBinaryAndLength(&length);
    return binary ? std::string(reinterpret_cast<const char*>(binary), length) : std::string();
}

// Line breaks every 76 characters, as MIME writes them.
std::string WithLineBreaks(const std::string& text) {
    std::string broken;
    for (size_t i = 0; i < text.size(); i += 76) broken += text.substr(i, 76) + "\r\n";
    return broken;
}

void ExpectRoundTrip(const std::string& bytes) {
    const std::string text = EncodeText(bytes);
    sftfuzz::Require(text.size() == (bytes.size() + 2) / 3 * 4, "an encoded text of the wrong length");
    sftfuzz::Require(DecodeBytes(text) == bytes, "encoded bytes did not decode to themselves");
    sftfuzz::Require(DecodeBytes(WithLineBreaks(text)) == bytes, "line breaks changed the decoded bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = sftfuzz::AsText(data, size);
    ExpectRoundTrip(input);
    ExpectRoundTrip(DecodeBytes(input));
    return 0;
}
