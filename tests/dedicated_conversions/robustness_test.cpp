// Random and truncated inputs through every conversion export: each call must
// end with one of its documented results and leave nothing behind (the
// sanitizer build checks reads and leaks).
#include "KorvantoSifteronVestrel.h"
#include "tests/dedicated/export_calls.h"
#include "tests/dedicated_conversions/aadhaar_payload.h"
#include "tests/dedicated_conversions/licence_samples.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace sftv_test;

namespace {

std::string RandomBytes(std::mt19937& random, size_t size, const std::string& alphabet = "") {
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = alphabet.empty() ? static_cast<char>(random() & 0xFF) : alphabet[random() % alphabet.size()];
    return bytes;
}

// Bytes the licence walk treats specially, so random records reach every step.
const std::string kLicenceAlphabet = std::string("\xE0\xE1\x02\xAA\xA0\x0A\x20\x19" "AZ09", 12);

}  // namespace

TEST(ConversionRobustness, AadhaarRandomAndTruncatedNumbers) {
    std::mt19937 random(1212);
    for (int i = 0; i < 400; ++i) {
        const Converted digits = Convert(SFTV_AADHAAR_PVC_ConvertToString, RandomBytes(random, random() % 300, "0123456789"));
        EXPECT_TRUE(digits.result == 0 || digits.result == -200);
        const std::string anything = RandomBytes(random, random() % 64);
        const Converted other = Convert(SFTV_AADHAAR_PVC_ConvertToString, anything);
        EXPECT_TRUE(other.result == 0 || other.result == -200);
    }
    const std::string number = QrNumber(AadhaarPayload().Bytes());
    for (size_t length = 0; length < number.size(); length += 7) {
        const Converted converted = Convert(SFTV_AADHAAR_PVC_ConvertToString, number.substr(0, length));
        EXPECT_EQ(converted.result, -200) << length;
        EXPECT_FALSE(converted.hasOutput);
    }
}

TEST(ConversionRobustness, AadhaarEveryTruncatedPayload) {
    const std::string payload = AadhaarPayload().Bytes();
    for (size_t length = 0; length <= payload.size(); ++length) {
        const Converted converted = Convert(SFTV_AADHAAR_PVC_ConvertToString, QrNumber(payload.substr(0, length)));
        ASSERT_TRUE(converted.result == 0 || converted.result == -200) << length;
        EXPECT_EQ(converted.hasOutput, converted.result == 0);
        if (converted.result == 0) {
            EXPECT_EQ(converted.output.substr(converted.output.size() - 2), "/>");
        }
    }
}

TEST(ConversionRobustness, LicenceWalkOnRandomAndTruncatedRecords) {
    std::mt19937 random(2024);
    auto expectRecord = [](const std::string& input) {
        const Converted converted = Convert(SFTV_SOUTH_AFRICA_DL_Test, input);
        ASSERT_EQ(converted.result, 0);
        ASSERT_FALSE(converted.output.empty());
        EXPECT_EQ(converted.output.front(), '{');
        EXPECT_EQ(converted.output.back(), '\n');
    };
    for (int i = 0; i < 2000; ++i)
        expectRecord(RandomBytes(random, random() % 200, i % 2 == 0 ? kLicenceAlphabet : ""));
    const std::string record = TypicalPersonalSection() + TypicalDateSection();
    for (size_t length = 0; length <= record.size(); ++length) expectRecord(record.substr(0, length));
}

TEST(ConversionRobustness, LicenceBarcodesOfRandomBytes) {
    std::mt19937 random(720);
    for (int i = 0; i < 300; ++i) {
        std::string barcode = RandomBytes(random, 720);
        // Every fourth barcode keeps its blocks below the modulus's top byte,
        // so all six decrypt and the walk runs over a full 768 bytes.
        if (i % 4 == 0)
            for (size_t offset = 6; offset < barcode.size(); offset += 128) barcode[offset] = '\x01';
        const Converted converted = Convert(SFTV_SOUTH_AFRICA_DL_ConvertToString, barcode);
        ASSERT_TRUE(converted.result == 0 || converted.result == -1) << converted.result;
        ASSERT_TRUE(converted.hasOutput);
        if (converted.result == 0) {
            EXPECT_EQ(converted.output.back(), '\n');
        }
    }
}

TEST(ConversionRobustness, UnusableArgumentsAreRefused) {
    using sftv_test::ConversionFunction;
    const std::string barcode(720, '\x80');
    struct Export {
        const char* name;
        ConversionFunction function;
    } exports[] = {
        {"aadhaar", SFTV_AADHAAR_PVC_ConvertToString},
        {"licence", SFTV_SOUTH_AFRICA_DL_ConvertToString},
        {"licence walk", SFTV_SOUTH_AFRICA_DL_Test},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        char* output = nullptr;
        int outputLength = 0;
        int result = 1;
        e.function(nullptr, 720, &output, &outputLength, &result);
        EXPECT_EQ(result, -1);
        result = 1;
        e.function(barcode.data(), 720, nullptr, &outputLength, &result);
        EXPECT_EQ(result, -1);
        result = 1;
        e.function(barcode.data(), 720, &output, nullptr, &result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(output, nullptr);
        e.function(barcode.data(), 720, &output, &outputLength, nullptr);
        EXPECT_EQ(output, nullptr);
    }
    char* output = nullptr;
    int outputLength = 0;
    int result = 1;
    SFTV_SOUTH_AFRICA_DL_Test("abc", -1, &output, &outputLength, &result);
    EXPECT_EQ(result, -1);
    result = 1;
    SFTV_AADHAAR_PVC_ConvertToString("123", -3, &output, &outputLength, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(output, nullptr);
}
