#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Decode(CBase64& codec, const std::string& text) {
    codec.Decode(text.data(), static_cast<unsigned int>(text.size()));
    unsigned int len = 0;
    unsigned char* bytes = codec.GetBinaryAndLength(&len);
    return bytes ? std::string(reinterpret_cast<char*>(bytes), len) : std::string();
}

std::string Encode(CBase64& codec, const std::string& bytes) {
    codec.Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    const char* text = codec.GetText();
    return text ? text : "";
}

struct DecodeCase {
    const char* text;
    std::string bytes;
    const char* why;
};

TEST(Base64, DecodesLeniently) {
    const DecodeCase cases[] = {
        {"TWFu", "Man", "one full group"},
        {"TQ==", "M", "one data byte with padding"},
        {"TQ", "M", "one data byte without padding"},
        {"TWE=", "Ma", "two data bytes with padding"},
        {"TWE", "Ma", "two data bytes without padding"},
        {"====", "", "padding alone"},
        {"T W\nF\r\nu\t", "Man", "white space is skipped"},
        {"-A==", std::string(1, '\xf8'), "'-' acts as '+'"},
        {"_A==", std::string(1, '\xf8'), "'_' acts as '+'"},
        {"+A==", std::string(1, '\xf8'), "'+' itself"},
        {"\xd4\xd7\xc6\xf5", "Man", "high bit ignored"},
        {"T", "", "a lone character gives nothing"},
        {"T=Fu", "O\xf1", "'=' in the second place acts as 63, and shortens the result"},
    };
    for (const auto& c : cases) {
        CBase64 codec;
        EXPECT_EQ(Decode(codec, c.text), c.bytes) << c.why;
    }
}

TEST(Base64, EncodePadsAndRoundTrips) {
    CBase64 codec;
    EXPECT_EQ(Encode(codec, "M"), "TQ==");
    EXPECT_EQ(Encode(codec, "Ma"), "TWE=");
    EXPECT_EQ(Encode(codec, "Man"), "TWFu");
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    const std::string text = Encode(codec, all);
    EXPECT_EQ(Decode(codec, text), all) << "decode after encode on one object";
}

TEST(Base64, LineBreaksEvery76CharactersDecodeAlike) {
    std::string bytes(300, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    CBase64 codec;
    const std::string flat = Encode(codec, bytes);
    std::string wrapped;
    for (size_t i = 0; i < flat.size(); i += 76) wrapped += flat.substr(i, 76) + "\n";
    EXPECT_EQ(Decode(codec, wrapped), bytes);
}

TEST(Base64, EmptyInputs) {
    CBase64 fresh;
    EXPECT_EQ(fresh.Encode(reinterpret_cast<const unsigned char*>(""), 0), 0u);
    EXPECT_EQ(fresh.GetText(), nullptr);
    fresh.Decode("", 0);
    EXPECT_EQ(fresh.GetBinary(), nullptr);

    CBase64 used;
    Encode(used, "something");
    Decode(used, "c29tZQ==");
    EXPECT_EQ(used.Encode(reinterpret_cast<const unsigned char*>(""), 0), 0u);
    ASSERT_NE(used.GetText(), nullptr);
    EXPECT_STREQ(used.GetText(), "");
    used.Decode("", 0);
    EXPECT_EQ(used.GetBinaryLength(), 0u);
}

TEST(Base64, ShortAfterLongKeepsOnlyShort) {
    CBase64 codec;
    Encode(codec, std::string(1000, 'x'));
    EXPECT_EQ(Encode(codec, "ab"), "YWI=");
}

TEST(Base64, VeryLargeTextIsTrimmedWhenFetched) {
    CBase64 codec;
    const std::string bytes(6400000, 'a');  // encodes to 8,533,336 characters
    codec.Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    const char* text = codec.GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).size(), 8533336u);
}

}  // namespace
